export interface SelectOption {
  value: string;
  label: string;
  group?: string;
  disabled?: boolean;
}

export interface SelectGroup {
  // Empty for the options without a group.
  group: string;
  options: SelectOption[];
}

// The options in the order a select shows them. Sorted: grouped options first, groups by name,
// each group by label (locale order), then the ungrouped ones by label. Unsorted: the given
// order, a heading wherever the group changes.
export function arrangeSelectOptions(options: readonly SelectOption[], sort = true): SelectGroup[] {
  const list = [...options];
  if (sort) {
    const cmp = (a: string, b: string) => a.localeCompare(b);
    list.sort((a, b) => {
      const ga = a.group ?? '';
      const gb = b.group ?? '';
      if ((ga === '') !== (gb === '')) return ga === '' ? 1 : -1;
      return cmp(ga, gb) || cmp(a.label, b.label);
    });
  }
  const groups: SelectGroup[] = [];
  for (const o of list) {
    const g = o.group ?? '';
    const last = groups[groups.length - 1];
    if (last && last.group === g) last.options.push(o);
    else groups.push({ group: g, options: [o] });
  }
  return groups;
}

// Keeps the options whose label contains the query, ignoring case.
export function filterSelectOptions(options: readonly SelectOption[], query: string): SelectOption[] {
  const q = query.trim().toLocaleLowerCase();
  if (q === '') return [...options];
  return options.filter((o) => o.label.toLocaleLowerCase().includes(q));
}

// From this many options on, a select shows its search box.
export const SEARCH_BOX_FROM = 6;
