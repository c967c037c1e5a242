import { listen } from '../shell';
import type { DropPosition } from './dropPoint';

// Files dragged onto the window reach the page only as the shell's events (the web view never
// opens a dropped file): "drag-enter" and "drag-over" with the position, "drag-leave", and
// "drag-drop" with the local paths and the position, all in device pixels.

export interface FileDrop {
  paths: string[];
  position: DropPosition;
}

export type DragMove = { kind: 'over'; position: DropPosition } | { kind: 'leave' };

// A drop target that takes a drop for itself (an audio drop zone) returns true; the drop then
// goes no further.
type Claimer = (drop: FileDrop) => boolean;

const movers = new Set<(move: DragMove) => void>();
const claimers = new Set<Claimer>();
const droppers = new Set<(drop: FileDrop) => void>();
let listening: Promise<void> | null = null;

interface PositionPayload {
  position?: DropPosition;
}
interface DropPayload extends PositionPayload {
  paths?: string[];
}

function position(p: PositionPayload | null | undefined): DropPosition {
  const x = Number(p?.position?.x);
  const y = Number(p?.position?.y);
  return { x: Number.isFinite(x) ? x : 0, y: Number.isFinite(y) ? y : 0 };
}

function deliverDrop(payload: DropPayload | null | undefined): void {
  const paths = Array.isArray(payload?.paths) ? payload.paths.filter((p): p is string => typeof p === 'string') : [];
  if (paths.length === 0) return;
  const drop: FileDrop = { paths, position: position(payload) };
  for (const m of movers) m({ kind: 'leave' });
  for (const c of claimers) if (c(drop)) return;
  for (const d of droppers) d(drop);
}

// Listens to the shell once for the whole page; a failed start is tried again by the next
// subscriber.
function ensureListening(): void {
  if (listening) return;
  const move = (p: PositionPayload | null) => {
    const m: DragMove = { kind: 'over', position: position(p) };
    for (const f of movers) f(m);
  };
  listening = Promise.all([
    listen<PositionPayload | null>('drag-enter', (e) => move(e.payload)),
    listen<PositionPayload | null>('drag-over', (e) => move(e.payload)),
    listen<null>('drag-leave', () => {
      for (const f of movers) f({ kind: 'leave' });
    }),
    listen<DropPayload | null>('drag-drop', (e) => deliverDrop(e.payload)),
  ]).then(
    () => undefined,
    (e: unknown) => {
      listening = null;
      console.error('[drop] listening to the shell failed:', e);
    },
  );
}

export function onFileDrop(handler: (drop: FileDrop) => void): () => void {
  droppers.add(handler);
  ensureListening();
  return () => droppers.delete(handler);
}

export function claimFileDrops(claimer: Claimer): () => void {
  claimers.add(claimer);
  ensureListening();
  return () => claimers.delete(claimer);
}

export function onDragMove(handler: (move: DragMove) => void): () => void {
  movers.add(handler);
  ensureListening();
  return () => movers.delete(handler);
}
