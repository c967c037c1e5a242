import { rowIconId, type RowIconName, type RowTone } from './rowIcons';

// One icon of a tree row: a single empty element drawn by the row icon style sheet.
export function rowIcon(name: RowIconName, tone: RowTone) {
  return <span aria-hidden="true" data-row-icon={rowIconId(name, tone)} />;
}
