import { useCallback, useEffect, useState } from 'react';
import { deleteTempAudio, listInterruptedRecordings } from '../commands';
import { errorText } from '../foundation/errors';

export interface InterruptedRecordingItem {
  path: string;
  seconds: number;
}

export interface UseInterruptedRecordingsResult {
  // The first recording still to be decided on, or null.
  current: InterruptedRecordingItem | null;
  busy: boolean;
  error: string | null;
  // Saves the current recording with `save` (true when stored), then offers the next.
  keep: (save: (path: string) => Promise<boolean> | boolean) => Promise<void>;
  discard: () => Promise<void>;
}

// The recordings a run that ended while they were being made left on disk, asked for once when
// the recorder is shown, to be saved into the vault or discarded one after another.
export function useInterruptedRecordings(): UseInterruptedRecordingsResult {
  const [items, setItems] = useState<InterruptedRecordingItem[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    listInterruptedRecordings().then(
      (list) => {
        if (live) setItems(list.map((r) => ({ path: r.path, seconds: r.seconds })));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  const current = items[0] ?? null;
  const done = useCallback((path: string) => setItems((list) => list.filter((r) => r.path !== path)), []);

  const keep = useCallback(
    async (save: (path: string) => Promise<boolean> | boolean) => {
      if (!current) return;
      setBusy(true);
      setError(null);
      try {
        if (await save(current.path)) done(current.path);
      } catch (e) {
        setError(errorText(e));
      } finally {
        setBusy(false);
      }
    },
    [current, done],
  );

  const discard = useCallback(async () => {
    if (!current) return;
    setBusy(true);
    setError(null);
    try {
      await deleteTempAudio({ path: current.path });
      done(current.path);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  }, [current, done]);

  return { current, busy, error, keep, discard };
}
