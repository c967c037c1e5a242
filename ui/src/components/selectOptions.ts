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

// The locale's order of texts, as `localeCompare` gives it, made once: a collator looked up at
// every comparison takes a vault's 10,000 persons seconds to sort.
const localeOrder = new Intl.Collator();

// The options in the order a select shows them. Sorted: grouped options first, groups by name,
// each group by label (locale order), then the ungrouped ones by label. Unsorted: the given
// order, a heading wherever the group changes.
export function arrangeSelectOptions(options: readonly SelectOption[], sort = true): SelectGroup[] {
  const list = [...options];
  if (sort) {
    const cmp = localeOrder.compare;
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

// Keeps the options whose label contains the query, ignoring case, in their groups and order;
// a group left without options goes, and groups of one name that then meet become one (as the
// arrangement of the kept options alone would have them). An empty query keeps the groups.
export function filterSelectGroups(groups: readonly SelectGroup[], query: string): readonly SelectGroup[] {
  const q = query.trim().toLocaleLowerCase();
  if (q === '') return groups;
  const kept: SelectGroup[] = [];
  for (const g of groups) {
    const options = g.options.filter((o) => o.label.toLocaleLowerCase().includes(q));
    if (options.length === 0) continue;
    const last = kept[kept.length - 1];
    if (last && last.group === g.group) last.options.push(...options);
    else kept.push({ group: g.group, options });
  }
  return kept;
}

// From this many options on, a select shows its search box.
export const SEARCH_BOX_FROM = 6;
