import type { VaultIndex, VaultPersonEntry, VaultSpecialtyEntry } from '../commands';
import { normalizeForSearch } from '../foundation';

// The vault index narrowed to a search text: accents, case and doubled white space are ignored.
// The folded texts of every person are made once per person entry (ahead of the first keystroke
// when there is idle time), so a keystroke only tests strings; results are kept per search text,
// and a longer text only looks at the persons the shorter one found. A text without an earlier
// result is looked for in one string of all persons' texts, so the persons without it cost
// nothing.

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
}

const KEPT_RESULTS = 24;
const searches = new WeakMap<VaultIndex, IndexSearch>();

function searchOf(index: VaultIndex): IndexSearch {
  let s = searches.get(index);
  if (!s) {
    const names = Object.keys(index);
    s = { names, keys: new Array<PersonKeys | undefined>(names.length), all: null, found: new Map() };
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

// Folds the texts of the persons from `start` on until `budgetMs` has passed; answers the position
// to go on from, or null when every person is done.
export function prepareVaultSearch(index: VaultIndex, start = 0, budgetMs = Infinity): number | null {
  const s = searchOf(index);
  const end = performance.now() + budgetMs;
  for (let i = start; i < s.names.length; i++) {
    keysAt(index, s, i);
    if ((i & 63) === 63 && performance.now() > end) return i + 1;
  }
  allTexts(index, s);
  return null;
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
  for (const [text, f] of s.found) {
    if (text.length > baseLength && q.includes(text)) {
      base = f;
      baseLength = text.length;
    }
  }
  const result: VaultIndex = {};
  const at: number[] = [];
  const test = (i: number) => {
    const person = s.names[i];
    const keys = keysAt(index, s, i);
    const entry = index[person];
    const kept = keys.own.includes(q) ? entry : narrowed(entry, keys, q);
    if (kept) {
      result[person] = kept;
      at.push(i);
    }
  };
  if (base) for (const i of base.at) test(i);
  else if (q.includes(JOIN) || q.includes(NEXT)) for (let i = 0; i < s.names.length; i++) test(i);
  else {
    // Only the persons whose texts hold q are tested, each once, in index order.
    const { text, starts } = allTexts(index, s);
    for (let from = text.indexOf(q); from >= 0; ) {
      const i = personAt(starts, from);
      test(i);
      from = text.indexOf(q, starts[i + 1]);
    }
  }
  s.found.set(q, { result, at });
  if (s.found.size > KEPT_RESULTS) s.found.delete(s.found.keys().next().value!);
  return result;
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
