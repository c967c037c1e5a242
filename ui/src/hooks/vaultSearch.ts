import type { VaultIndex, VaultPersonEntry, VaultSpecialtyEntry } from '../commands';
import { normalizeForSearch } from '../foundation';

// The vault index narrowed to a search text: accents, case and doubled white space are ignored.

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

// The normalised texts of one person entry that a search looks at, made once per index so
// a keystroke only compares texts.
interface PersonKeys {
  own: string[];
  domains: { name: string; key: string; episodes: { name: string; key: string }[] }[];
}

const keysOfIndex = new WeakMap<VaultIndex, Map<string, PersonKeys>>();

function searchKeys(index: VaultIndex): Map<string, PersonKeys> {
  const cached = keysOfIndex.get(index);
  if (cached) return cached;
  const keys = new Map<string, PersonKeys>();
  for (const [person, entry] of Object.entries(index)) {
    const own = [person, ...companyNames(entry), entry.searchText ?? ''].map(normalizeForSearch);
    const domains = Object.entries(entry.specialties ?? {}).map(([name, node]) => ({
      name,
      key: normalizeForSearch(name),
      episodes:
        node && node.type === 'episodes' && node.episodes
          ? Object.keys(node.episodes).map((e) => ({ name: e, key: normalizeForSearch(e) }))
          : [],
    }));
    keys.set(person, { own, domains });
  }
  keysOfIndex.set(index, keys);
  return keys;
}

export function filterVaultIndex(index: VaultIndex, query: string): VaultIndex {
  if (query.trim() === '') return index;
  const q = normalizeForSearch(query);
  const result: VaultIndex = {};
  for (const [person, keys] of searchKeys(index)) {
    const entry = index[person];
    if (keys.own.some((k) => k.includes(q))) {
      result[person] = entry;
      continue;
    }
    const kept: Record<string, VaultSpecialtyEntry> = {};
    for (const domain of keys.domains) {
      const node = entry.specialties?.[domain.name];
      if (!node) continue;
      if (domain.key.includes(q)) {
        kept[domain.name] = node;
      } else if (node.type === 'episodes' && node.episodes) {
        const names = domain.episodes.filter((e) => e.key.includes(q)).map((e) => e.name);
        if (names.length > 0) {
          const all = node.episodes;
          kept[domain.name] = { ...node, episodes: Object.fromEntries(names.map((n) => [n, all[n]])) };
        }
      }
    }
    if (Object.keys(kept).length > 0) result[person] = { ...entry, specialties: kept };
  }
  return result;
}
