import type { VaultIndex, VaultPersonEntry, VaultSpecialtyEntry } from '../commands';
import { normalizeForSearch } from './index';

// The vault index narrowed to a search text: accents, case and doubled white space are ignored.
// The folded texts of every person are made once per person entry (ahead of the first keystroke
// when there is idle time), so a keystroke only tests strings; results are kept per search text,
// and a longer text only looks at the persons the shorter one found when those are few. Any other
// text is looked for in one string of all persons' texts, so the persons without it cost nothing.
// The single letters, which match most persons, are looked for ahead in idle slices and kept.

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

const ASCII = /^[\x00-\x7f]*$/;

// normalizeForSearch, with a shorter road for plain ASCII text, which has no accents to remove.
export function foldForSearch(text: string): string {
  return ASCII.test(text) ? text.toLowerCase().replace(/\s+/g, ' ').trim() : normalizeForSearch(text);
}

// The person's own texts (folder name, companies, search text) are folded one by one and joined
// by a character that folding keeps and no typed search holds, so a match never spans two texts.
const JOIN = '\u0000';

interface PersonKeys {
  own: string;
  domains: { name: string; key: string; episodes: { name: string; key: string }[] }[];
}

function personKeys(person: string, entry: VaultPersonEntry): PersonKeys {
  const own = [person, ...companyNames(entry), entry.searchText ?? ''].map(foldForSearch).join(JOIN);
  const domains = Object.entries(entry.specialties ?? {}).map(([name, node]) => ({
    name,
    key: foldForSearch(name),
    episodes:
      node && node.type === 'episodes' && node.episodes
        ? Object.keys(node.episodes).map((e) => ({ name: e, key: foldForSearch(e) }))
        : [],
  }));
  return { own, domains };
}

// What one search found: the narrowed index and the positions of its persons in the index.
interface Found {
  result: VaultIndex;
  at: number[];
}

interface IndexSearch {
  names: string[];
  keys: (PersonKeys | undefined)[];
  // Every person's folded texts in index order, each person's after the one before; `starts`
  // holds where each person's begin, and one more entry for the end.
  all: { text: string; starts: Int32Array } | null;
  // Results by folded search text, the most recent last.
  found: Map<string, Found>;
  // The results of the single letters, found ahead while the page is idle and always kept:
  // a first letter matches thousands of persons and costs the most to look for.
  letters: Map<string, Found>;
  // How far the preparation got: persons folded, then letters looked for.
  prepared: number;
  // The letter being looked for in idle slices.
  scan: Scan | null;
}

// A search through allTexts that can stop and go on: `from` is the position to look from next.
interface Scan {
  q: string;
  found: Found;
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
      keys: new Array<PersonKeys | undefined>(names.length),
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

// The folded texts by person entry, so a reloaded index that kept an unchanged entry object
// (see keepUnchanged) finds its texts made already.
const keysByEntry = new WeakMap<VaultPersonEntry, { person: string; keys: PersonKeys }>();

function keysAt(index: VaultIndex, s: IndexSearch, i: number): PersonKeys {
  let k = s.keys[i];
  if (!k) {
    const name = s.names[i];
    const entry = index[name];
    const kept = keysByEntry.get(entry);
    if (kept && kept.person === name) k = kept.keys;
    else {
      k = personKeys(name, entry);
      keysByEntry.set(entry, { person: name, keys: k });
    }
    s.keys[i] = k;
  }
  return k;
}

// Between two persons' texts: a character that, like JOIN, folding keeps and no typed search holds.
const NEXT = '\u0001';

function allTexts(index: VaultIndex, s: IndexSearch): { text: string; starts: Int32Array } {
  if (!s.all) {
    const parts: string[] = [];
    const starts = new Int32Array(s.names.length + 1);
    let at = 0;
    for (let i = 0; i < s.names.length; i++) {
      starts[i] = at;
      const k = keysAt(index, s, i);
      let part = k.own;
      for (const d of k.domains) {
        part += JOIN + d.key;
        for (const e of d.episodes) part += JOIN + e.key;
      }
      part += NEXT;
      parts.push(part);
      at += part.length;
    }
    starts[s.names.length] = at;
    s.all = { text: parts.join(''), starts };
  }
  return s.all;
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
    keysAt(index, s, s.prepared);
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
    if (!s.scan && !s.letters.has(q)) {
      s.scan = { q, found: { result: {}, at: [] }, from: 0 };
      foundBy.set(s.scan.found.result, { s, at: s.scan.found.at });
    }
    if (s.scan) {
      if (!scanOn(index, s, s.scan, end)) return false;
      s.letters.set(q, s.scan.found);
      personsFound(s.scan.found.result);
      s.scan = null;
    }
    s.prepared++;
    if (performance.now() > end) return s.prepared - n >= LETTERS.length;
  }
}

function narrowed(entry: VaultPersonEntry, keys: PersonKeys, q: string): VaultPersonEntry | null {
  const kept: Record<string, VaultSpecialtyEntry> = {};
  let any = false;
  for (const domain of keys.domains) {
    const node = entry.specialties?.[domain.name];
    if (!node) continue;
    if (domain.key.includes(q)) {
      kept[domain.name] = node;
      any = true;
    } else if (node.type === 'episodes' && node.episodes) {
      const all = node.episodes;
      const episodes: typeof all = {};
      let hit = false;
      for (const e of domain.episodes) {
        if (e.key.includes(q)) {
          episodes[e.name] = all[e.name];
          hit = true;
        }
      }
      if (hit) {
        kept[domain.name] = { ...node, episodes };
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
  const letter = s.letters.get(q);
  if (letter) return letter.result;
  const known = s.found.get(q);
  if (known) {
    s.found.delete(q);
    s.found.set(q, known);
    return known.result;
  }
  // Whatever holds q holds every part of it: the persons found for the longest earlier text
  // inside q are the only ones left to test.
  let base: Found | null = null;
  let baseLength = 0;
  for (const [text, f] of [...s.letters, ...s.found]) {
    if (text.length > baseLength && q.includes(text)) {
      base = f;
      baseLength = text.length;
    }
  }
  const found: Found = { result: {}, at: [] };
  foundBy.set(found.result, { s, at: found.at });
  const separators = q.includes(JOIN) || q.includes(NEXT);
  // The earlier result is used when it holds few persons: one scan of all texts skips the
  // persons without q at the speed of a string search, quicker than testing thousands one by one.
  if (base && (separators || base.at.length * 4 <= s.names.length))
    for (const i of base.at) test(index, s, found, q, i);
  else if (separators) for (let i = 0; i < s.names.length; i++) test(index, s, found, q, i);
  else if (s.scan?.q === q) {
    // A letter being looked for ahead: the search goes on from where the idle slices stopped.
    scanOn(index, s, s.scan, Infinity);
    s.letters.set(q, s.scan.found);
    s.scan = null;
    return s.letters.get(q)!.result;
  } else scanOn(index, s, { q, found, from: 0 }, Infinity);
  if (q.length === 1 && LETTERS.includes(q)) {
    s.letters.set(q, found);
    return found.result;
  }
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
  const keys = keysAt(index, s, i);
  const entry = index[s.names[i]];
  keep(s, found, i, keys.own.includes(q) ? entry : narrowed(entry, keys, q));
}

// Tests only the persons whose texts hold the scan's text, each once, in index order, until the
// time `end`; answers whether the scan is done. A first match inside the person's own texts keeps
// the whole person without a second look.
function scanOn(index: VaultIndex, s: IndexSearch, scan: Scan, end: number): boolean {
  const { text, starts } = allTexts(index, s);
  const q = scan.q;
  let from = text.indexOf(q, scan.from);
  for (let hits = 1; from >= 0; hits++) {
    const i = personAt(starts, from);
    const keys = keysAt(index, s, i);
    if (from + q.length <= starts[i] + keys.own.length) keep(s, scan.found, i, index[s.names[i]]);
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
