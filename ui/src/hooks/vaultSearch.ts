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

export function specialtyKey(person: string, domain: string): string {
  return `${person}_${domain}`;
}

export function filterVaultIndex(index: VaultIndex, query: string): VaultIndex {
  if (query.trim() === '') return index;
  const q = normalizeForSearch(query);
  const has = (text: string | undefined | null) => normalizeForSearch(text ?? '').includes(q);
  const result: VaultIndex = {};
  for (const [person, entry] of Object.entries(index)) {
    if (has(person) || companyNames(entry).some(has) || has(entry.searchText)) {
      result[person] = entry;
      continue;
    }
    const kept: Record<string, VaultSpecialtyEntry> = {};
    for (const [domain, node] of Object.entries(entry.specialties ?? {})) {
      if (has(domain)) {
        kept[domain] = node;
      } else if (node && node.type === 'episodes' && node.episodes) {
        const episodes = Object.fromEntries(Object.entries(node.episodes).filter(([name]) => has(name)));
        if (Object.keys(episodes).length > 0) kept[domain] = { ...node, episodes };
      }
    }
    if (Object.keys(kept).length > 0) result[person] = { ...entry, specialties: kept };
  }
  return result;
}
