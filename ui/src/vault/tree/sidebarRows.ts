// The People tab's tree as one flat list of rows, so that only the visible rows are rendered.
import type { CaseDefinition, VaultEpisodeEntry, VaultIndex, VaultPersonEntry } from '../../commands';
import { personsFound } from '../../foundation/vaultSearch';
import { caseKey, episodeKey, parseEpisodeKey, specialtyKey } from './treeKeys';

export interface EpisodeContents {
  consultations: [string, string[]][];
  files: string[];
  recordings: string[];
  count: number;
  // False while only the number of items is known (their names are still being read).
  listed: boolean;
}

const NO_NAMES: string[] = [];

// An episode's items; `entry` is a number when the index holds only their number.
export function episodeContents(entry: VaultEpisodeEntry | number): EpisodeContents {
  if (typeof entry === 'number')
    return { consultations: [], files: NO_NAMES, recordings: NO_NAMES, count: entry, listed: false };
  if (Array.isArray(entry))
    return { consultations: [], files: entry, recordings: [], count: entry.length, listed: true };
  const consultations = Object.entries(entry.consultations ?? {});
  const files = entry.files ?? [];
  const recordings = entry.recordings ?? [];
  return {
    consultations,
    files,
    recordings,
    count: consultations.length + files.length + recordings.length,
    listed: true,
  };
}

// The entry an open person's cases and domains are listed from: its entry in the index, which a
// search narrows to the domains and episodes that hold the search text; its whole entry when
// the index entry holds only the person's row (the cached rows at start have no cases or domains).
function listedEntry(entry: VaultPersonEntry, whole: VaultPersonEntry | undefined): VaultPersonEntry {
  if (!whole || (entry.cases?.length ?? 0) > 0) return entry;
  for (const domain in entry.specialties ?? {}) if (Object.hasOwn(entry.specialties, domain)) return entry;
  return whole;
}

// An episode's entry with its names: from the person's whole entry when the index holds only
// the number of its items and the whole entry has been read.
function episodeEntry(
  value: VaultEpisodeEntry | number,
  whole: VaultPersonEntry | undefined,
  specialty: string,
  episode: string,
): VaultEpisodeEntry | number {
  if (typeof value !== 'number' || !whole) return value;
  const node = whole.specialties?.[specialty];
  const listed =
    node && node.type === 'episodes' && node.episodes && Object.hasOwn(node.episodes, episode)
      ? node.episodes[episode]
      : undefined;
  return listed ?? value;
}

export type SidebarRow =
  | { kind: 'private-header'; key: string; count: number; open: boolean }
  | { kind: 'person'; key: string; person: string; entry: VaultPersonEntry; expanded: boolean }
  | { kind: 'todo'; key: string; person: string }
  | { kind: 'referrals'; key: string; person: string }
  | { kind: 'case'; key: string; person: string; item: CaseDefinition; expanded: boolean }
  | { kind: 'case-notes'; key: string; person: string; notes: string }
  // The second line of the case notes above it: every slot of the list has the same height.
  | { kind: 'gap'; key: string; person: string }
  | { kind: 'specialty'; key: string; person: string; specialty: string; episodeCount: number; expanded: boolean }
  | {
      kind: 'episode';
      key: string;
      person: string;
      specialty: string;
      episode: string;
      contents: EpisodeContents;
      expanded: boolean;
    }
  | {
      kind: 'consultation';
      key: string;
      person: string;
      specialty: string;
      episode: string;
      folder: string;
      fileCount: number;
    }
  | { kind: 'report'; key: string; person: string; specialty: string; episode: string; file: string }
  | { kind: 'recording'; key: string; person: string; specialty: string; episode: string; file: string }
  // An open episode whose items are still being read.
  | { kind: 'episode-loading'; key: string; person: string };

export type RowWithDepth = SidebarRow & { depth: number };

// Which nodes are open, asked one key at a time. Two key sets with the same `token` (a set
// without one is its own) answer alike for the nodes of the same person entry, so what was
// counted for an entry stays good while the tokens stay.
export interface OpenKeys {
  has(key: string): boolean;
  readonly size: number;
  readonly token?: object;
  // For domain keys, when the set can answer without the key being made.
  hasDomain?(person: string, domain: string): boolean;
}

function domainOpen(open: OpenKeys, person: string, domain: string): boolean {
  return open.hasDomain ? open.hasDomain(person, domain) : open.has(specialtyKey(person, domain));
}

export interface ExpandedSets {
  persons: OpenKeys;
  specialties: OpenKeys;
  episodes: OpenKeys;
  cases: OpenKeys;
}

export type PersonFilter = 'off' | 'todos' | 'referrals';

function personRows(
  out: RowWithDepth[],
  person: string,
  entry: VaultPersonEntry,
  whole: VaultPersonEntry | undefined,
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
  const listed = listedEntry(entry, whole);
  for (const c of listed.cases ?? []) {
    const k = caseKey(person, c.id);
    const caseOpen = expanded.cases.has(k);
    out.push({ kind: 'case', key: k, person, item: c, expanded: caseOpen, depth: d });
    if (caseOpen && c.notes) {
      out.push({ kind: 'case-notes', key: `${k}\u0000notes`, person, notes: c.notes, depth: d + 1 });
      out.push({ kind: 'gap', key: `${k}\u0000gap`, person, depth: d + 1 });
    }
  }
  for (const [specialty, node] of Object.entries(listed.specialties ?? {})) {
    const sk = specialtyKey(person, specialty);
    const episodes = node.type === 'episodes' ? Object.entries(node.episodes ?? {}) : [];
    const spOpen = domainOpen(expanded.specialties, person, specialty);
    out.push({
      kind: 'specialty',
      key: sk,
      person,
      specialty,
      episodeCount: episodes.length,
      expanded: spOpen,
      depth: d,
    });
    if (!spOpen) continue;
    for (const [episode, epEntry] of episodes) {
      const ek = episodeKey(person, specialty, episode);
      const contents = episodeContents(episodeEntry(epEntry, whole, specialty, episode));
      const epOpen = expanded.episodes.has(ek);
      out.push({ kind: 'episode', key: ek, person, specialty, episode, contents, expanded: epOpen, depth: d + 1 });
      if (!epOpen) continue;
      if (!contents.listed) {
        out.push({ kind: 'episode-loading', key: `${ek}\u0000loading`, person, depth: d + 2 });
        continue;
      }
      const base = { person, specialty, episode, depth: d + 2 };
      for (const [folder, files] of contents.consultations) {
        out.push({
          kind: 'consultation',
          key: `${ek}\u0000c\u0000${folder}`,
          folder,
          fileCount: files.length,
          ...base,
        });
      }
      for (const file of contents.files) out.push({ kind: 'report', key: `${ek}\u0000f\u0000${file}`, file, ...base });
      for (const file of contents.recordings)
        out.push({ kind: 'recording', key: `${ek}\u0000a\u0000${file}`, file, ...base });
    }
  }
}

// The number of rows of one person, found with key lookups only; personRows makes exactly these.
function countRows(
  person: string,
  entry: VaultPersonEntry,
  whole: VaultPersonEntry | undefined,
  expanded: ExpandedSets,
  referralCount: number,
): number {
  if (!expanded.persons.has(person)) return 1;
  let n = referralCount > 0 ? 3 : 2;
  const anyCase = expanded.cases.size > 0;
  const listed = listedEntry(entry, whole);
  for (const c of listed.cases ?? []) {
    n += 1;
    if (anyCase && c.notes && expanded.cases.has(caseKey(person, c.id))) n += 2;
  }
  const anyEpisode = expanded.episodes.size > 0;
  const specialties = listed.specialties ?? {};
  for (const specialty in specialties) {
    n += 1;
    const node = specialties[specialty];
    if (node.type !== 'episodes' || !domainOpen(expanded.specialties, person, specialty)) continue;
    const episodes = node.episodes ?? {};
    for (const episode in episodes) {
      n += 1;
      if (anyEpisode && expanded.episodes.has(episodeKey(person, specialty, episode))) {
        const contents = episodeContents(episodeEntry(episodes[episode], whole, specialty, episode));
        n += contents.listed ? contents.count : 1;
      }
    }
  }
  return n;
}

const tokenOf = (keys: OpenKeys): object => keys.token ?? keys;

type Tokens = [object, object, object, object];

// The number of rows counted for an open person entry, and for which open nodes. Closed persons
// are one row each and need no record: a keystroke that changes thousands of persons makes
// nothing per closed person.
interface OpenCount {
  person: string;
  whole: VaultPersonEntry | undefined;
  referrals: boolean;
  tokens: Tokens;
  count: number;
}

const openCounts = new WeakMap<VaultPersonEntry, OpenCount>();

function openCount(
  person: string,
  entry: VaultPersonEntry,
  whole: VaultPersonEntry | undefined,
  expanded: ExpandedSets,
  tokens: Tokens,
  referralCount: number,
): number {
  const referrals = referralCount > 0;
  const kept = openCounts.get(entry);
  if (kept && kept.person === person && kept.whole === whole && kept.referrals === referrals) {
    const t = kept.tokens;
    if (t === tokens || (t[0] === tokens[0] && t[1] === tokens[1] && t[2] === tokens[2] && t[3] === tokens[3]))
      return kept.count;
  }
  const count = countRows(person, entry, whole, expanded, referralCount);
  if (kept && kept.person === person) {
    kept.whole = whole;
    kept.referrals = referrals;
    kept.tokens = tokens;
    kept.count = count;
  } else openCounts.set(entry, { person, whole, referrals, tokens, count });
  return count;
}

export interface BuildRowsOptions {
  expanded: ExpandedSets;
  filter: PersonFilter;
  todoCounts: Readonly<Record<string, number>>;
  referralCounts: Readonly<Record<string, number>>;
  privateOpen: boolean;
  // The whole entries (with the episodes' file names) of the persons read so far, by folder.
  wholeEntries?: Readonly<VaultIndex>;
}

// The persons listed last for an index, kept so that a search text typed again (whose narrowed
// index is kept by the search) finds its persons and rows made.
interface ListedPersons {
  filter: PersonFilter;
  counts: Readonly<Record<string, number>> | null;
  persons: string[];
}

const listedPersons = new WeakMap<VaultIndex, ListedPersons>();

export function visiblePersons(
  index: VaultIndex,
  o: Pick<BuildRowsOptions, 'filter' | 'todoCounts' | 'referralCounts'>,
): string[] {
  const counts = o.filter === 'todos' ? o.todoCounts : o.filter === 'referrals' ? o.referralCounts : null;
  const kept = listedPersons.get(index);
  if (kept && kept.filter === o.filter && kept.counts === counts) return kept.persons;
  const names = personsFound(index);
  const persons = counts ? names.filter((n) => (counts[n] ?? 0) > 0) : names;
  listedPersons.set(index, { filter: o.filter, counts, persons });
  return persons;
}

// The rows of the People tab, made only where they are looked at: the list knows how many rows
// the persons before a row have, and makes a person's rows when one of them is asked for. The rows
// of an open person are counted only when a row at or after them is asked for, or in idle slices
// after the list is shown (`refine`): until every person is counted, `length` is an estimate
// from the persons counted so far, and the rows already counted never move.
export interface SidebarRowList {
  readonly length: number;
  at(i: number): RowWithDepth | undefined;
  // Whether `length` is the exact number of rows.
  readonly exact?: boolean;
  // Counts more persons for `budgetMs` and answers whether `length` is exact now.
  refine?(budgetMs: number): boolean;
}

// The row list made last for an index, and from what.
interface BuiltList {
  persons: string[];
  wholeEntries: Readonly<VaultIndex> | undefined;
  tokens: Tokens;
  referralCounts: Readonly<Record<string, number>>;
  privateOpen: boolean;
  list: SidebarRowList;
}

const builtLists = new WeakMap<VaultIndex, BuiltList>();

// The rows of the list; the list made last for the same index, persons and open nodes is kept.
export function buildSidebarRows(index: VaultIndex, persons: string[], o: BuildRowsOptions): SidebarRowList {
  const e = o.expanded;
  const tokens: Tokens = [tokenOf(e.persons), tokenOf(e.specialties), tokenOf(e.episodes), tokenOf(e.cases)];
  const kept = builtLists.get(index);
  if (
    kept &&
    kept.persons === persons &&
    kept.wholeEntries === o.wholeEntries &&
    kept.referralCounts === o.referralCounts &&
    kept.privateOpen === o.privateOpen &&
    kept.tokens.every((t, i) => t === tokens[i])
  ) {
    return kept.list;
  }
  const list = new LazyRows(personOrder(index, persons, o.privateOpen), o, tokens);
  builtLists.set(index, {
    persons,
    wholeEntries: o.wholeEntries,
    tokens,
    referralCounts: o.referralCounts,
    privateOpen: o.privateOpen,
    list,
  });
  return list;
}

// The persons in list order (private ones first when their group is open), kept per list of
// persons: a search text typed again, or the open nodes changing, finds the order made.
interface PersonOrder {
  index: VaultIndex;
  privateOpen: boolean;
  order: string[];
  entries: VaultPersonEntry[];
  privateShown: number;
  privateCount: number;
}

const personOrders = new WeakMap<string[], PersonOrder>();

function personOrder(index: VaultIndex, persons: string[], privateOpen: boolean): PersonOrder {
  const kept = personOrders.get(persons);
  if (kept && kept.index === index && kept.privateOpen === privateOpen) return kept;
  const order: string[] = [];
  const entries: VaultPersonEntry[] = [];
  let privateCount = 0;
  const publicAt: number[] = [];
  for (let i = 0; i < persons.length; i++) {
    const entry = index[persons[i]];
    if (entry.is_private === true) {
      privateCount++;
      if (privateOpen) {
        order.push(persons[i]);
        entries.push(entry);
      }
    } else publicAt.push(i);
  }
  const privateShown = order.length;
  for (const i of publicAt) {
    order.push(persons[i]);
    entries.push(index[persons[i]]);
  }
  const made = { index, privateOpen, order, entries, privateShown, privateCount };
  personOrders.set(persons, made);
  return made;
}

// Persons counted when the list is made, so a short list is exact at once and a long one has a
// sample to estimate the rest from.
const COUNTED_AT_ONCE = 64;

class LazyRows implements SidebarRowList {
  private readonly header: RowWithDepth[] = [];
  // starts[i] is the first row of person i, for i <= counted.
  private readonly starts: Int32Array;
  private counted = 0;
  private readonly made = new Map<number, RowWithDepth[]>();

  constructor(
    private readonly p: PersonOrder,
    private readonly o: BuildRowsOptions,
    private readonly tokens: Tokens,
  ) {
    if (p.privateCount > 0)
      this.header.push({
        kind: 'private-header',
        key: 'private-header',
        count: p.privateCount,
        open: o.privateOpen,
        depth: 0,
      });
    this.starts = new Int32Array(p.order.length + 1);
    this.starts[0] = this.header.length;
    this.countTo(Math.min(COUNTED_AT_ONCE, p.order.length));
  }

  private rowsOfPerson(at: number): number {
    const person = this.p.order[at];
    const e = this.o.expanded;
    return e.persons.has(person)
      ? openCount(person, this.p.entries[at], this.whole(person), e, this.tokens, this.o.referralCounts[person] ?? 0)
      : 1;
  }

  private whole(person: string): VaultPersonEntry | undefined {
    const w = this.o.wholeEntries;
    return w && Object.hasOwn(w, person) ? w[person] : undefined;
  }

  // Counts the persons before `end`.
  private countTo(end: number): void {
    const s = this.starts;
    for (let i = this.counted; i < end; i++) s[i + 1] = s[i] + this.rowsOfPerson(i);
    if (end > this.counted) this.counted = end;
  }

  get exact(): boolean {
    return this.counted === this.p.order.length;
  }

  get length(): number {
    const n = this.p.order.length;
    const done = this.starts[this.counted];
    if (this.counted === n) return done;
    // Every person has at least its own row; the others are like those counted.
    const average = this.counted > 0 ? (done - this.header.length) / this.counted : 1;
    return done + Math.max(n - this.counted, Math.round((n - this.counted) * average));
  }

  refine(budgetMs: number): boolean {
    const n = this.p.order.length;
    const end = performance.now() + budgetMs;
    while (this.counted < n) {
      this.countTo(Math.min(n, this.counted + 64));
      if (performance.now() > end) break;
    }
    return this.exact;
  }

  at(i: number): RowWithDepth | undefined {
    if (i < 0) return undefined;
    if (i < this.header.length) return this.header[i];
    const n = this.p.order.length;
    const s = this.starts;
    // Counts on until the person holding row i is counted, or every person is.
    while (this.counted < n && s[this.counted] <= i) this.countTo(Math.min(n, this.counted + 16));
    if (i >= s[this.counted]) return undefined;
    let lo = 0;
    let hi = this.counted - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (s[mid] <= i) lo = mid;
      else hi = mid - 1;
    }
    return this.rowsOf(lo)[i - s[lo]];
  }

  private rowsOf(at: number): RowWithDepth[] {
    let rows = this.made.get(at);
    if (!rows) {
      rows = [];
      const person = this.p.order[at];
      personRows(
        rows,
        person,
        this.p.entries[at],
        this.whole(person),
        this.o.expanded,
        this.o.referralCounts[person] ?? 0,
        at < this.p.privateShown ? 1 : 0,
      );
      this.made.set(at, rows);
    }
    return rows;
  }
}

// Every row of the list, in order (for tests and small lists).
export function allRows(list: SidebarRowList): RowWithDepth[] {
  list.refine?.(Infinity);
  const rows: RowWithDepth[] = [];
  for (let i = 0; i < list.length; i++) rows.push(list.at(i)!);
  return rows;
}

// The open episodes that the list shows, found from the open episode keys (not from the rows).
export interface ShownEpisode {
  key: string;
  person: string;
  specialty: string;
  episode: string;
  files: string[];
}

export function shownOpenEpisodes(
  index: VaultIndex,
  openEpisodes: Iterable<string>,
  o: BuildRowsOptions,
): ShownEpisode[] {
  const shown: ShownEpisode[] = [];
  for (const key of openEpisodes) {
    const parts = parseEpisodeKey(key);
    if (!parts) continue;
    const [person, specialty, episode] = parts;
    const entry = Object.hasOwn(index, person) ? index[person] : undefined;
    if (!entry || !o.expanded.persons.has(person) || !o.expanded.specialties.has(specialtyKey(person, specialty)))
      continue;
    if (entry.is_private === true && !o.privateOpen) continue;
    if (o.filter === 'todos' && !((o.todoCounts[person] ?? 0) > 0)) continue;
    if (o.filter === 'referrals' && !((o.referralCounts[person] ?? 0) > 0)) continue;
    const whole = o.wholeEntries && Object.hasOwn(o.wholeEntries, person) ? o.wholeEntries[person] : undefined;
    const node = listedEntry(entry, whole).specialties?.[specialty];
    const epEntry =
      node && node.type === 'episodes' && node.episodes && Object.hasOwn(node.episodes, episode)
        ? node.episodes[episode]
        : undefined;
    if (epEntry === undefined) continue;
    const contents = episodeContents(episodeEntry(epEntry, whole, specialty, episode));
    if (contents.listed) shown.push({ key, person, specialty, episode, files: contents.files });
  }
  return shown;
}
