import type { VaultIndex, VaultPersonEntry, VaultSpecialtyEntry } from '../commands';
import { normalizeForSearch } from './index';

// The vault index narrowed to a search text: accents, case and doubled white space are ignored.
// The folded texts of every person are made once per index (ahead of the first keystroke when
// there is idle time) as one string, so a keystroke only tests strings; results are kept per
// search text, and a longer text only looks at the persons the shorter one found when those are
// few. Any other text is looked for in one string of all persons' texts, so the persons without
// it cost nothing. The single letters, which match most persons, are looked for ahead in idle
// slices; of those only the persons' positions are kept (a few bytes a person), and the narrowed
// index is made from them when the letter is typed.

function companyNames(entry: VaultPersonEntry): string[] {
  const names: string[] = [];
  for (const c of entry.companies ?? []) {
    if (typeof c === 'string') names.push(c);
    else if (c && typeof c === 'object' && !Array.isArray(c) && typeof c.name === 'string') names.push(c.name);
  }
  return names;
}

// A slash can be part of no person or domain folder name, so two different pairs never share a
// key (an underscore could: "A_B" + "C" and "A" + "B_C").
export function specialtyKey(person: string, domain: string): string {
  return `${person}/${domain}`;
}

const ASCII = /^[^\u0080-\uffff]*$/;

// normalizeForSearch, with a shorter road for plain ASCII text, which has no accents to remove.
export function foldForSearch(text: string): string {
  return ASCII.test(text) ? text.toLowerCase().replace(/\s+/g, ' ').trim() : normalizeForSearch(text);
}

// A person's texts are joined by a character that folding keeps and no typed search holds, so a
// match never spans two texts.
const JOIN = '\u0000';
// Between two persons' texts in the string of all persons: a character that, like JOIN, folding
// keeps and no typed search holds.
const NEXT = '\u0001';

// A person's folded texts in one string: first its own (folder name, companies, search text),
// then each domain's name followed by the names of its episodes, in the entry's order.
interface PersonText {
  text: string;
  // The length of the own texts at the start of `text`.
  own: number;
}

function hasEpisodes(node: VaultSpecialtyEntry | null | undefined): node is VaultSpecialtyEntry & {
  episodes: NonNullable<VaultSpecialtyEntry['episodes']>;
} {
  return !!node && node.type === 'episodes' && !!node.episodes;
}

const SPACED_JOIN = new RegExp(` ?${JOIN} ?`, 'g');

// Texts joined by JOIN, folded at once: folding works character by character but for the white
// space at each text's ends, which is taken off beside every JOIN.
function foldJoined(joined: string): string {
  return foldForSearch(joined).replace(SPACED_JOIN, JOIN);
}

// A text read from a record may hold the characters that separate the texts: they are searched as
// spaces.
const SEPARATORS = new RegExp(`[${JOIN}${NEXT}]`, 'g');
const recordText = (text: string) =>
  text.includes(JOIN) || text.includes(NEXT) ? text.replace(SEPARATORS, ' ') : text;

function personText(person: string, entry: VaultPersonEntry): PersonText {
  const parts = [person, ...companyNames(entry), entry.searchText ?? ''].map(recordText);
  const ownParts = parts.length;
  for (const [name, node] of Object.entries(entry.specialties ?? {})) {
    parts.push(name);
    if (hasEpisodes(node)) for (const e of Object.keys(node.episodes)) parts.push(e);
  }
  const text = foldJoined(parts.join(JOIN));
  let own = -1;
  for (let k = 0; k < ownParts && own < text.length; k++) {
    const next = text.indexOf(JOIN, own + 1);
    own = next < 0 ? text.length : next;
  }
  return { text, own };
}

// What one search found: the narrowed index and the positions of its persons in the index.
interface Found {
  result: VaultIndex;
  at: number[];
}

// Every person's folded texts in index order, each after the one before and a NEXT: `starts`
// holds where each person's begin, and one more entry for the end; `owns` where each person's
// own texts end. One string and two number arrays: the search keeps no object per person.
interface AllTexts {
  text: string;
  starts: Int32Array;
  owns: Int32Array;
}

interface IndexSearch {
  names: string[];
  // The folded texts of the persons folded so far, in index order, and the lengths of their own
  // texts; joined into `all` once every person is folded.
  texts: string[];
  ownLengths: Int32Array;
  all: AllTexts | null;
  // Results by folded search text, the most recent last.
  found: Map<string, Found>;
  // The positions of the persons each single letter finds, looked for ahead while the page is
  // idle and always kept: a first letter matches thousands of persons and costs the most to
  // look for.
  letters: Map<string, Int32Array>;
  // How far the preparation got: persons folded, then letters looked for.
  prepared: number;
  // The letter being looked for in idle slices.
  scan: Scan | null;
}

// A search through allTexts that can stop and go on: `from` is the position to look from next.
// With `positionsOnly` only the positions of the persons found are kept, not their entries.
interface Scan {
  q: string;
  found: Found;
  positionsOnly: boolean;
  from: number;
}

const LETTERS = 'abcdefghijklmnopqrstuvwxyz';

const KEPT_RESULTS = 24;
const searches = new WeakMap<VaultIndex, IndexSearch>();

function searchOf(index: VaultIndex): IndexSearch {
  let s = searches.get(index);
  if (!s) {
    const names = Object.keys(index);
    s = {
      names,
      texts: [],
      ownLengths: new Int32Array(names.length),
      all: null,
      found: new Map(),
      letters: new Map(),
      prepared: 0,
      scan: null,
    };
    searches.set(index, s);
  }
  return s;
}

// Folds the texts of the next person.
function foldNext(index: VaultIndex, s: IndexSearch): void {
  const i = s.texts.length;
  const t = personText(s.names[i], index[s.names[i]]);
  s.texts.push(t.text);
  s.ownLengths[i] = t.own;
}

function allTexts(index: VaultIndex, s: IndexSearch): AllTexts {
  if (!s.all) {
    const n = s.names.length;
    while (s.texts.length < n) foldNext(index, s);
    const starts = new Int32Array(n + 1);
    const owns = new Int32Array(n);
    let at = 0;
    for (let i = 0; i < n; i++) {
      starts[i] = at;
      owns[i] = at + s.ownLengths[i];
      at += s.texts[i].length + 1;
    }
    starts[n] = at;
    s.all = { text: n > 0 ? s.texts.join(NEXT) + NEXT : '', starts, owns };
    s.texts = [];
  }
  return s.all;
}

// The folded texts of person i, and the length of its own texts at their start.
function textOf(all: AllTexts, i: number): PersonText {
  const from = all.starts[i];
  return { text: all.text.slice(from, all.starts[i + 1] - 1), own: all.owns[i] - from };
}

// The person whose texts hold position `at` of allTexts.
function personAt(starts: Int32Array, at: number): number {
  let lo = 0;
  let hi = starts.length - 2;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid] <= at) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// Folds the texts of the persons, then looks for each single letter, until `budgetMs` has
// passed; answers whether everything is prepared. Called again, it goes on where it stopped.
export function prepareVaultSearch(index: VaultIndex, budgetMs = Infinity): boolean {
  const s = searchOf(index);
  const end = performance.now() + budgetMs;
  const n = s.names.length;
  for (; s.prepared < n; s.prepared++) {
    if (!s.all && s.texts.length === s.prepared) foldNext(index, s);
    if ((s.prepared & 63) === 63 && performance.now() > end) {
      s.prepared++;
      return false;
    }
  }
  allTexts(index, s);
  for (;;) {
    const letter = s.prepared - n;
    if (letter >= LETTERS.length) return true;
    const q = LETTERS[letter];
    if (!s.scan && !s.letters.has(q)) s.scan = { q, found: { result: {}, at: [] }, positionsOnly: true, from: 0 };
    if (s.scan) {
      if (!scanOn(index, s, s.scan, end)) return false;
      s.letters.set(q, Int32Array.from(s.scan.found.at));
      s.scan = null;
    }
    s.prepared++;
    if (performance.now() > end) return s.prepared - n >= LETTERS.length;
  }
}

// The entry with only the domains and episodes whose names hold q, or null when none does; the
// names after the own texts of `t` are the entry's domains and episodes in the order personText
// put them.
function narrowed(entry: VaultPersonEntry, t: PersonText, q: string): VaultPersonEntry | null {
  const keys = t.text.length > t.own ? t.text.slice(t.own + 1).split(JOIN) : [];
  const kept: Record<string, VaultSpecialtyEntry> = {};
  let any = false;
  let k = 0;
  for (const [name, node] of Object.entries(entry.specialties ?? {})) {
    const key = keys[k++] ?? '';
    const episodeNames = hasEpisodes(node) ? Object.keys(node.episodes) : [];
    const first = k;
    k += episodeNames.length;
    if (!node) continue;
    if (key.includes(q)) {
      kept[name] = node;
      any = true;
    } else if (hasEpisodes(node)) {
      const all = node.episodes;
      const episodes: typeof all = {};
      let hit = false;
      episodeNames.forEach((e, j) => {
        if ((keys[first + j] ?? '').includes(q)) {
          episodes[e] = all[e];
          hit = true;
        }
      });
      if (hit) {
        kept[name] = { ...node, episodes };
        any = true;
      }
    }
  }
  return any ? { ...entry, specialties: kept } : null;
}

// A person stays whole when its folder name, one of its companies or its search text holds the
// text; else it stays with only the domains and episodes whose names hold it; else it goes.
export function filterVaultIndex(index: VaultIndex, query: string): VaultIndex {
  if (query.trim() === '') return index;
  const q = foldForSearch(query);
  const s = searchOf(index);
  const known = s.found.get(q);
  if (known) {
    s.found.delete(q);
    s.found.set(q, known);
    return known.result;
  }
  if (s.scan?.q === q) {
    // A letter being looked for ahead: the search goes on from where the idle slices stopped.
    scanOn(index, s, s.scan, Infinity);
    s.letters.set(q, Int32Array.from(s.scan.found.at));
    s.scan = null;
  }
  const found = newFound(s);
  const letter = s.letters.get(q);
  if (letter) {
    // A letter looked for ahead: every person at these positions holds it.
    for (const i of letter) test(index, s, found, q, i);
    return keptFound(s, q, found);
  }
  // Whatever holds q holds every part of it: the persons found for the longest earlier text
  // inside q are the only ones left to test.
  let base: ArrayLike<number> | null = null;
  let baseLength = 0;
  for (const [text, at] of s.letters)
    if (text.length > baseLength && q.includes(text)) {
      base = at;
      baseLength = text.length;
    }
  for (const [text, f] of s.found)
    if (text.length > baseLength && q.includes(text)) {
      base = f.at;
      baseLength = text.length;
    }
  const separators = q.includes(JOIN) || q.includes(NEXT);
  // The earlier result is used when it holds few persons: one scan of all texts skips the
  // persons without q at the speed of a string search, quicker than testing thousands one by one.
  if (base && (separators || base.length * 4 <= s.names.length))
    for (let j = 0; j < base.length; j++) test(index, s, found, q, base[j]);
  else if (separators) for (let i = 0; i < s.names.length; i++) test(index, s, found, q, i);
  else scanOn(index, s, { q, found, positionsOnly: false, from: 0 }, Infinity);
  if (q.length === 1 && LETTERS.includes(q)) s.letters.set(q, Int32Array.from(found.at));
  return keptFound(s, q, found);
}

function newFound(s: IndexSearch): Found {
  const found: Found = { result: {}, at: [] };
  foundBy.set(found.result, { s, at: found.at });
  return found;
}

function keptFound(s: IndexSearch, q: string, found: Found): VaultIndex {
  s.found.set(q, found);
  if (s.found.size > KEPT_RESULTS) s.found.delete(s.found.keys().next().value!);
  return found.result;
}

// The names of the persons a search found, in the order of its result's keys, for a result of
// filterVaultIndex; made from the positions the search kept, without listing the result's keys.
const foundNames = new WeakMap<VaultIndex, string[]>();
const foundBy = new WeakMap<VaultIndex, { s: IndexSearch; at: number[] }>();

export function personsFound(result: VaultIndex): string[] {
  let names = foundNames.get(result);
  if (!names) {
    const by = foundBy.get(result);
    if (!by) return Object.keys(result);
    names = by.at.map((i) => by.s.names[i]);
    foundNames.set(result, names);
  }
  return names;
}

function keep(s: IndexSearch, found: Found, i: number, kept: VaultPersonEntry | null): void {
  if (kept) {
    found.result[s.names[i]] = kept;
    found.at.push(i);
  }
}

function test(index: VaultIndex, s: IndexSearch, found: Found, q: string, i: number): void {
  const t = textOf(allTexts(index, s), i);
  const entry = index[s.names[i]];
  // No typed search holds JOIN, so a match never spans the own texts and a domain's name.
  const at = t.text.indexOf(q);
  if (at < 0) return;
  const own = at + q.length <= t.own || (q.includes(JOIN) && t.text.slice(0, t.own).includes(q));
  keep(s, found, i, own ? entry : narrowed(entry, t, q));
}

// Tests only the persons whose texts hold the scan's text, each once, in index order, until the
// time `end`; answers whether the scan is done. A first match inside the person's own texts keeps
// the whole person without a second look.
function scanOn(index: VaultIndex, s: IndexSearch, scan: Scan, end: number): boolean {
  const { text, starts, owns } = allTexts(index, s);
  const q = scan.q;
  let from = text.indexOf(q, scan.from);
  for (let hits = 1; from >= 0; hits++) {
    const i = personAt(starts, from);
    if (scan.positionsOnly) scan.found.at.push(i);
    else if (from + q.length <= owns[i]) keep(s, scan.found, i, index[s.names[i]]);
    else test(index, s, scan.found, q, i);
    scan.from = starts[i + 1];
    from = text.indexOf(q, scan.from);
    if ((hits & 63) === 0 && from >= 0 && performance.now() > end) return false;
  }
  scan.from = text.length;
  return true;
}

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameValue(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  const keys = Object.keys(x);
  if (keys.length !== Object.keys(y).length) return false;
  for (const k of keys) if (!Object.hasOwn(y, k) || !sameValue(x[k], y[k])) return false;
  return true;
}

// A freshly loaded index with every person entry that did not change taken from the one before,
// so what was made for those entries (search texts, sidebar rows) stays good; the index before
// itself when nothing changed at all.
export function keepUnchanged(before: VaultIndex, loaded: VaultIndex): VaultIndex {
  const names = Object.keys(loaded);
  const old = Object.keys(before);
  let same = names.length === old.length;
  const next: VaultIndex = {};
  for (let i = 0; i < names.length; i++) {
    const name = names[i];
    const prev = Object.hasOwn(before, name) ? before[name] : undefined;
    if (prev !== undefined && sameValue(prev, loaded[name])) next[name] = prev;
    else {
      next[name] = loaded[name];
      same = false;
    }
    if (same && old[i] !== name) same = false;
  }
  return same ? before : next;
}
