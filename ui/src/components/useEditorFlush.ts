import { useCallback, useRef } from 'react';
import { useLatest } from '../hooks/useLatest';
import { flushSync } from 'react-dom';

// For an owner of a Markdown editor that holds typing in a long text (its `flushRef`): `settle`
// reports the held typing and lets the page render it at once, so that an action run right after
// it (a save, a copy) sees the text as it stands in the editor. It returns that text.
export function useEditorFlush(shown: string) {
  const flushRef = useRef<(() => string) | null>(null);
  const shownRef = useLatest(shown);
  const settle = useCallback((): string => {
    const flush = flushRef.current;
    if (!flush) return shownRef.current;
    let text = shownRef.current;
    flushSync(() => {
      text = flush();
    });
    return text;
  }, [shownRef]);
  return { flushRef, settle };
}
