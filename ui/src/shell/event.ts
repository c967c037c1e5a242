import { invoke } from './invoke';

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}
export type EventHandler<T> = (event: ShellEvent<T>) => void;
export type UnlistenFn = () => void;

interface Registration {
  event: string;
  handler: EventHandler<unknown>;
}

const registrations = new Map<number, Registration>();
let nextId = 1;

// The shell delivers every event by calling this function in the page.
function deliver(event: string, payload: unknown): void {
  for (const [id, r] of [...registrations]) {
    if (r.event !== event) continue;
    try {
      r.handler({ event, id, payload });
    } catch (e) {
      console.error('[shell] event handler failed:', e);
    }
  }
}

interface ShellHooks {
  emit(event: string, payload: unknown): void;
}
(globalThis as { __mvShell?: ShellHooks }).__mvShell = { emit: deliver };

// Starts listening to an event of the back end or the shell ("report-generation-updated",
// "cloud-ready", "drag-drop", …). Resolves with the function that stops listening.
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const id = nextId++;
  registrations.set(id, { event, handler: handler as EventHandler<unknown> });
  try {
    await invoke('event:listen', { event, handler: id });
  } catch (e) {
    registrations.delete(id);
    throw e;
  }
  return () => {
    void unlisten(event, id);
  };
}

export async function unlisten(event: string, id: number): Promise<void> {
  if (!registrations.delete(id)) return;
  await invoke('event:unlisten', { event, eventId: id });
}

// For tests: delivers an event as the shell would.
export const emitForTest = deliver;
