import { useState } from 'react';
import { useResetOn } from '../../hooks/useResetOn';
import { trackingEntryAtPoint, type FileDrop } from '../../components';

export interface DropRoute {
  // Paths for the attach dialog; null keeps it closed.
  attachPaths: string[] | null;
  // Files dropped on an entry of the open health journal.
  journalAttachment: { entryId: string; paths: string[] } | null;
}

// Where files dropped on the window go: onto a journal entry while the health journal is open,
// else into the attach dialog. The place is decided once, when the files land.
export function useDropRouting(drop: FileDrop | null, journalOpen: boolean): DropRoute {
  const [route, setRoute] = useState<DropRoute>({ attachPaths: null, journalAttachment: null });
  useResetOn(drop, (landed) => {
    if (!landed) {
      if (route.attachPaths !== null || route.journalAttachment !== null)
        setRoute({ attachPaths: null, journalAttachment: null });
      return;
    }
    const entryId = journalOpen ? trackingEntryAtPoint(landed.position) : null;
    setRoute(
      entryId
        ? { attachPaths: null, journalAttachment: { entryId, paths: landed.paths } }
        : { attachPaths: landed.paths, journalAttachment: null },
    );
  });
  return route;
}
