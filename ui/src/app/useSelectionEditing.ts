import { useCallback, useEffect, useRef, useState } from 'react';
import type { Extension } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { useLatest } from '../hooks/useLatest';
import { useSelectionAiActions, type SelectionAiProfile } from '../hooks/useSelectionAiActions';
import { preloadSelectionTooltips, selectionTooltipCode } from './selectionTooltips';

// The AI actions on a text selection in the page's editors: the tooltip each editor shows over
// its selection, and the replacement of the selected text with the answer in the editor it came
// from.
export function useSelectionEditing(profile: SelectionAiProfile) {
  const selection = useSelectionAiActions(profile);
  const selectionEditor = useRef<EditorView | null>(null);
  const selectionRunRef = useLatest(selection.run);
  // The tooltip's code is its own script: until it is in, editors get no tooltip, and once it is
  // in, the editors are given theirs.
  const [code, setCode] = useState(selectionTooltipCode);
  useEffect(() => {
    if (code) return;
    let live = true;
    void preloadSelectionTooltips().then((loaded) => {
      if (live) setCode(() => loaded);
    });
    return () => {
      live = false;
    };
  }, [code]);
  // One selection tooltip per editor, made the first time that editor asks.
  const selectionExts = useRef(new Map<string, Extension>());
  const makeSelectionExt = useCallback(
    (editorId: string): Extension => {
      if (!code) return [];
      let ext = selectionExts.current.get(editorId);
      if (!ext) {
        ext = code.selectionActionTooltip((action, text, view, from, to) => {
          selectionEditor.current = view;
          selectionRunRef.current(action, text, editorId, from, to, code.selectionAnchorRect(view, from, to));
        });
        selectionExts.current.set(editorId, ext);
      }
      return ext;
    },
    [code, selectionRunRef],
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
