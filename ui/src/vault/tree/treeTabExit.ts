import { focusableIn, isTabKey } from '../../components/focusTrap';

// Tab out of a tree in one step. Every row of a tree can take the focus (the arrow keys move
// between them), so without this a long tree holds the Tab key for as many rows as it has, and
// with rows drawn as they scroll into view, for ever. Tab moves within the focused row (the row,
// then its actions) and from its last control to what follows the tree; Shift+Tab from the row
// itself goes to what comes before the tree.
// `tree` is the tree's element or one that holds only the tree.
export function leaveTreeOnTab(event: KeyboardEvent, tree: HTMLElement): void {
  if (!isTabKey(event) || event.altKey || event.ctrlKey || event.metaKey) return;
  const active = document.activeElement;
  if (!(active instanceof HTMLElement) || !tree.contains(active)) return;
  const row = active.closest('[role="treeitem"]');
  if (!(row instanceof HTMLElement)) return;
  const own = [row, ...focusableIn(row).filter((el) => el.tabIndex >= 0)];
  const at = own.indexOf(active);
  if (at < 0 || (event.shiftKey ? at > 0 : at < own.length - 1)) return;
  // Controls taken out of the Tab order (a list's roving buttons, tabindex -1) are passed over.
  const outside = focusableIn(document.body).filter((el) => el.tabIndex >= 0 && !tree.contains(el));
  const candidates = event.shiftKey
    ? outside.filter((el) => precedes(el, tree)).reverse()
    : outside.filter((el) => precedes(tree, el));
  // The first that really takes the focus: hidden controls are in the list but refuse it.
  for (const el of candidates) {
    el.focus();
    if (document.activeElement === el) {
      event.preventDefault();
      return;
    }
  }
}

function precedes(a: Node, b: Node): boolean {
  return (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
}
