import type { SelectOption } from '../components';
import type { PickableItem } from './types';

// An item passes a category filter when there is no filter or its categories hold it.
export function passesCategory(item: PickableItem, filter: string | null): boolean {
  return filter === null || (item.categories ?? []).includes(filter);
}

export interface OptionSource<T extends PickableItem> {
  items: T[];
  prefix: string;
  group: string;
  label?: (item: T) => string;
}

// Options of a library picker: every passing item under its own group and, when favourites are
// offered, the passing starred items once more under "Favourites". The starred values are those of
// all items, whatever the filter.
export function libraryOptions(
  sources: OptionSource<PickableItem>[],
  filter: string | null,
  withFavourites: boolean,
): { options: SelectOption[]; starredValues: string[] } {
  const options: SelectOption[] = [];
  const favourites: SelectOption[] = [];
  const starredValues: string[] = [];
  for (const { items, prefix, group, label } of sources) {
    for (const item of items) {
      const value = prefix + item.id;
      if (item.starred) starredValues.push(value);
      if (!passesCategory(item, filter)) continue;
      const text = label ? label(item) : item.name;
      options.push({ value, label: text, group });
      if (withFavourites && item.starred) favourites.push({ value, label: text, group: 'Favourites' });
    }
  }
  return { options: [...favourites, ...options], starredValues: withFavourites ? starredValues : [] };
}
