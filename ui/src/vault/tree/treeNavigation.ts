// Moving the focus between the rows of a tree by the arrow keys. The rows of a tree are drawn as
// one flat list in their visible order, each with its level (aria-level), so the row above or
// below is the one before or after it among the tree's rows, and a row's parent is the nearest
// row above it with a lower level.

function rowsOf(row: HTMLElement): HTMLElement[] {
  const tree = row.closest('[role="tree"]');
  return tree ? [...tree.querySelectorAll<HTMLElement>('[role="treeitem"]')] : [];
}

function levelOf(row: HTMLElement): number {
  return Number(row.getAttribute('aria-level') ?? '1');
}

function focusRow(row: HTMLElement | undefined): boolean {
  if (!row) return false;
  row.focus();
  row.scrollIntoView?.({ block: 'nearest' });
  return true;
}

export type TreeStep = 'next' | 'previous' | 'first' | 'last' | 'child' | 'parent';

// Gives the focus to the row `step` from `row`; false when there is none.
export function moveTreeFocus(row: HTMLElement, step: TreeStep): boolean {
  const rows = rowsOf(row);
  const at = rows.indexOf(row);
  if (at < 0) return false;
  switch (step) {
    case 'next':
      return focusRow(rows[at + 1]);
    case 'previous':
      return focusRow(rows[at - 1]);
    case 'first':
      return focusRow(rows[0]);
    case 'last':
      return focusRow(rows.at(-1));
    case 'child': {
      const next = rows[at + 1];
      return next !== undefined && levelOf(next) > levelOf(row) && focusRow(next);
    }
    case 'parent': {
      const level = levelOf(row);
      for (let i = at - 1; i >= 0; i--) if (levelOf(rows[i]) < level) return focusRow(rows[i]);
      return false;
    }
  }
}
