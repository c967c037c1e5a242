// A read that is asked again on every back-end event runs at most once at a time: asks that
// come while it runs are answered together by one more run after it, however many they are. A
// burst of events (a restart marking thousands of interrupted reports, each announced) thus
// costs two reads instead of one per event, and an older answer never lands after a newer one.
// Each ask's promise settles with the first run that started after it.
export function serialRefresh(run: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  let queued: Promise<void> | null = null;
  const ask = (): Promise<void> => {
    if (running === null) {
      const current = run().finally(() => {
        running = null;
      });
      running = current;
      return current;
    }
    if (queued === null) {
      queued = running
        .catch(() => {})
        .then(() => {
          queued = null;
          return ask();
        });
    }
    return queued;
  };
  return ask;
}
