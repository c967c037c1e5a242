import { createContext, useContext } from 'react';
import type { DialogKind, PageDialog, TargetKind, TargetOf } from './pageDialog';

// Opening and closing the page's dialogs. At most one dialog of each kind is open; opening a kind
// that is already open gives it the new target in place. Dialogs of different kinds stay open
// together, as a confirmation over the editor that asked for it.
export interface Dialogs {
  open: (dialog: PageDialog) => void;
  close: (kind: DialogKind) => void;
  isOpen: (kind: DialogKind) => boolean;
  // The target of an open dialog, or null while that kind is closed.
  targetOf: <K extends TargetKind>(kind: K) => TargetOf<K> | null;
}

export const DialogsContext = createContext<Dialogs | null>(null);

export function useDialogs(): Dialogs {
  const dialogs = useContext(DialogsContext);
  if (!dialogs) throw new Error('useDialogs is used outside the dialogs provider');
  return dialogs;
}
