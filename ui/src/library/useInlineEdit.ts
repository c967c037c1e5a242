import { useState, type KeyboardEvent } from 'react';

export interface InlineEdit<T> {
  editing: boolean;
  draft: T;
  setDraft: (draft: T) => void;
  // Opens the editor on a fresh copy of the stored value.
  start: () => void;
  // Hands the draft on and closes the editor.
  save: () => void;
  // Enter saves, Escape drops the draft and closes the editor.
  onKeyDown: (e: KeyboardEvent<HTMLInputElement>) => void;
}

// Editing a list row in place: a draft taken from the stored value when editing starts,
// saved with the check button or Enter, dropped with Escape.
export function useInlineEdit<T>(stored: () => T, commit: (draft: T) => void): InlineEdit<T> {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState<T>(stored);
  const start = () => {
    setDraft(stored());
    setEditing(true);
  };
  const save = () => {
    commit(draft);
    setEditing(false);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      save();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      setDraft(stored());
      setEditing(false);
    }
  };
  return { editing, draft, setDraft, start, save, onKeyDown };
}
