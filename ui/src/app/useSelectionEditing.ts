import { useCallback, useRef } from 'react';
import type { EditorView } from '@codemirror/view';
import { selectionActionTooltip, selectionAnchorRect } from '../foundation/selectionActionTooltip';
import { useLatest } from '../hooks/useLatest';
import { useSelectionAiActions, type SelectionAiProfile } from '../hooks/useSelectionAiActions';

// The AI actions on a text selection in the page's editors: the tooltip each editor shows over
// its selection, and the replacement of the selected text with the answer in the editor it came
// from.
export function useSelectionEditing(profile: SelectionAiProfile) {
  const selection = useSelectionAiActions(profile);
  const selectionEditor = useRef<EditorView | null>(null);
  const selectionRunRef = useLatest(selection.run);
  // One selection tooltip per editor, made the first time that editor asks.
  const selectionExts = useRef(new Map<string, ReturnType<typeof selectionActionTooltip>>());
  const makeSelectionExt = useCallback(
    (editorId: string) => {
      let ext = selectionExts.current.get(editorId);
      if (!ext) {
        ext = selectionActionTooltip((action, text, view, from, to) => {
          selectionEditor.current = view;
          selectionRunRef.current(action, text, editorId, from, to, selectionAnchorRect(view, from, to));
        });
        selectionExts.current.set(editorId, ext);
      }
      return ext;
    },
    [selectionRunRef],
  );
  const replaceSelection = (text: string) => {
    const view = selectionEditor.current;
    if (!view) return;
    const { from, to } = view.state.selection.main;
    if (from === to) return;
    view.dispatch({ changes: { from, to, insert: text } });
    requestAnimationFrame(() => {
      view.dispatch({ effects: [], scrollIntoView: true });
      view.focus();
    });
  };
  const clearSelection = () => {
    const view = selectionEditor.current;
    if (view && selection.selectionRange) view.focus();
    selection.clear();
  };

  return { selection, makeSelectionExt, replaceSelection, clearSelection };
}
