// The People tab's tree as one flat list of rows, so that only the visible rows are rendered.
import type { CaseDefinition, VaultEpisodeEntry, VaultIndex, VaultPersonEntry } from '../commands';
import { caseKey, episodeKey, specialtyKey } from './treeKeys';

export interface EpisodeContents {
  consultations: [string, string[]][];
  files: string[];
  recordings: string[];
  count: number;
}

export function episodeContents(entry: VaultEpisodeEntry): EpisodeContents {
  if (Array.isArray(entry)) return { consultations: [], files: entry, recordings: [], count: entry.length };
  const consultations = Object.entries(entry.consultations ?? {});
  const files = entry.files ?? [];
  const recordings = entry.recordings ?? [];
  return { consultations, files, recordings, count: consultations.length + files.length + recordings.length };
}

export type SidebarRow =
  | { kind: 'private-header'; key: string; count: number; open: boolean }
  | { kind: 'person'; key: string; person: string; entry: VaultPersonEntry; expanded: boolean }
  | { kind: 'todo'; key: string; person: string }
  | { kind: 'referrals'; key: string; person: string }
  | { kind: 'case'; key: string; person: string; item: CaseDefinition; expanded: boolean }
  | { kind: 'case-notes'; key: string; person: string; notes: string }
  | { kind: 'specialty'; key: string; person: string; specialty: string; episodeCount: number; expanded: boolean }
  | { kind: 'episode'; key: string; person: string; specialty: string; episode: string; contents: EpisodeContents; expanded: boolean }
  | { kind: 'consultation'; key: string; person: string; specialty: string; episode: string; folder: string; fileCount: number }
  | { kind: 'report'; key: string; person: string; specialty: string; episode: string; file: string }
  | { kind: 'recording'; key: string; person: string; specialty: string; episode: string; file: string };

export type RowWithDepth = SidebarRow & { depth: number };

export interface ExpandedSets {
  persons: ReadonlySet<string>;
  specialties: ReadonlySet<string>;
  episodes: ReadonlySet<string>;
  cases: ReadonlySet<string>;
}

export type PersonFilter = 'off' | 'todos' | 'referrals';

function personRows(
  out: RowWithDepth[],
  person: string,
  entry: VaultPersonEntry,
  expanded: ExpandedSets,
  referralCount: number,
  depth: number,
): void {
  const open = expanded.persons.has(person);
  out.push({ kind: 'person', key: `p\u0000${person}`, person, entry, expanded: open, depth });
  if (!open) return;
  const d = depth + 1;
  out.push({ kind: 'todo', key: `t\u0000${person}`, person, depth: d });
  if (referralCount > 0) out.push({ kind: 'referrals', key: `r\u0000${person}`, person, depth: d });
  for (const c of entry.cases ?? []) {
    const k = caseKey(person, c.id);
    const caseOpen = expanded.cases.has(k);
    out.push({ kind: 'case', key: k, person, item: c, expanded: caseOpen, depth: d });
    if (caseOpen && c.notes) out.push({ kind: 'case-notes', key: `${k}\u0000notes`, person, notes: c.notes, depth: d + 1 });
  }
  for (const [specialty, node] of Object.entries(entry.specialties ?? {})) {
    const sk = specialtyKey(person, specialty);
    const episodes = node.type === 'episodes' ? Object.entries(node.episodes ?? {}) : [];
    const spOpen = expanded.specialties.has(sk);
    out.push({ kind: 'specialty', key: sk, person, specialty, episodeCount: episodes.length, expanded: spOpen, depth: d });
    if (!spOpen) continue;
    for (const [episode, epEntry] of episodes) {
      const ek = episodeKey(person, specialty, episode);
      const contents = episodeContents(epEntry);
      const epOpen = expanded.episodes.has(ek);
      out.push({ kind: 'episode', key: ek, person, specialty, episode, contents, expanded: epOpen, depth: d + 1 });
      if (!epOpen) continue;
      const base = { person, specialty, episode, depth: d + 2 };
      for (const [folder, files] of contents.consultations) {
        out.push({ kind: 'consultation', key: `${ek}\u0000c\u0000${folder}`, folder, fileCount: files.length, ...base });
      }
      for (const file of contents.files) out.push({ kind: 'report', key: `${ek}\u0000f\u0000${file}`, file, ...base });
      for (const file of contents.recordings) out.push({ kind: 'recording', key: `${ek}\u0000a\u0000${file}`, file, ...base });
    }
  }
}

export interface BuildRowsOptions {
  expanded: ExpandedSets;
  filter: PersonFilter;
  todoCounts: Readonly<Record<string, number>>;
  referralCounts: Readonly<Record<string, number>>;
  privateOpen: boolean;
}

export function visiblePersons(index: VaultIndex, o: Pick<BuildRowsOptions, 'filter' | 'todoCounts' | 'referralCounts'>): string[] {
  const names = Object.keys(index);
  if (o.filter === 'todos') return names.filter((n) => (o.todoCounts[n] ?? 0) > 0);
  if (o.filter === 'referrals') return names.filter((n) => (o.referralCounts[n] ?? 0) > 0);
  return names;
}

export function buildSidebarRows(index: VaultIndex, persons: string[], o: BuildRowsOptions): RowWithDepth[] {
  const out: RowWithDepth[] = [];
  const privates = persons.filter((p) => index[p]?.is_private === true);
  if (privates.length > 0) {
    out.push({ kind: 'private-header', key: 'private-header', count: privates.length, open: o.privateOpen, depth: 0 });
    if (o.privateOpen) {
      for (const p of privates) personRows(out, p, index[p]!, o.expanded, o.referralCounts[p] ?? 0, 1);
    }
  }
  for (const p of persons) {
    const entry = index[p]!;
    if (entry.is_private === true) continue;
    personRows(out, p, entry, o.expanded, o.referralCounts[p] ?? 0, 0);
  }
  return out;
}
