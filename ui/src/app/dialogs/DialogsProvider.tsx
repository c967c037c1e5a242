import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { DialogsContext, type Dialogs } from './dialogsContext';
import type { DialogKind, PageDialog, TargetKind, TargetOf } from './pageDialog';

// Holds the page's open dialogs, in the order they were opened.
export function DialogsProvider({ children }: { children: ReactNode }) {
  const [openDialogs, setOpenDialogs] = useState<readonly PageDialog[]>([]);

  const open = useCallback((dialog: PageDialog) => {
    setOpenDialogs((list) =>
      list.some((d) => d.kind === dialog.kind)
        ? list.map((d) => (d.kind === dialog.kind ? dialog : d))
        : [...list, dialog],
    );
  }, []);
  const close = useCallback((kind: DialogKind) => {
    setOpenDialogs((list) => (list.some((d) => d.kind === kind) ? list.filter((d) => d.kind !== kind) : list));
  }, []);

  const dialogs = useMemo<Dialogs>(() => {
    const targetOf = <K extends TargetKind>(kind: K): TargetOf<K> | null => {
      const found = openDialogs.find((d) => d.kind === kind);
      // The dialog found is of kind K, whose target is TargetOf<K>; the compiler cannot follow
      // the kind from the argument to the list's element.
      return found && 'target' in found ? (found.target as TargetOf<K>) : null;
    };
    return { open, close, isOpen: (kind) => openDialogs.some((d) => d.kind === kind), targetOf };
  }, [openDialogs, open, close]);

  return <DialogsContext.Provider value={dialogs}>{children}</DialogsContext.Provider>;
}
