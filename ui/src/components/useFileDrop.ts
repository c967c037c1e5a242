import { useCallback, useEffect, useState } from 'react';
import { onFileDrop, type FileDrop } from './fileDrag';

export interface UseFileDropResult {
  // The last files dropped on the window (position in device pixels), until cleared.
  drop: FileDrop | null;
  clearDrop: () => void;
}

// The files dropped on the window that no drop zone took for itself.
export function useFileDrop(): UseFileDropResult {
  const [drop, setDrop] = useState<FileDrop | null>(null);
  useEffect(() => onFileDrop(setDrop), []);
  const clearDrop = useCallback(() => setDrop(null), []);
  return { drop, clearDrop };
}
