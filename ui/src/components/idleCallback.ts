// Idle callbacks for web views that lack them. The editor's background parser works in slices
// sized by the idle time it is given; without idle callbacks it falls back to slices of 100 ms,
// long enough to hold up a key typed meanwhile. These callbacks run just after the next frame is
// painted, with a short slice, so that drawing comes first and a key waits at most one short
// slice; a hidden window, which draws no frames, runs them after the caller's timeout. Loaded
// before the editor's modules.
const IDLE_SLICE_MS = 10;
const DEFAULT_TIMEOUT_MS = 500;

if (typeof window !== 'undefined' && typeof window.requestIdleCallback !== 'function') {
  const pending = new Map<number, () => void>();
  let nextId = 1;
  window.requestIdleCallback = (callback: IdleRequestCallback, options?: IdleRequestOptions): number => {
    const id = nextId++;
    let frame = 0;
    let afterFrame: ReturnType<typeof setTimeout> | undefined;
    const run = (didTimeout: boolean) => {
      if (!pending.delete(id)) return;
      cancelAnimationFrame(frame);
      clearTimeout(afterFrame);
      clearTimeout(fallback);
      const end = performance.now() + IDLE_SLICE_MS;
      callback({ didTimeout, timeRemaining: () => Math.max(0, end - performance.now()) });
    };
    const fallback = setTimeout(() => run(true), options?.timeout ?? DEFAULT_TIMEOUT_MS);
    frame = requestAnimationFrame(() => {
      afterFrame = setTimeout(() => run(false), 0);
    });
    pending.set(id, () => {
      cancelAnimationFrame(frame);
      clearTimeout(afterFrame);
      clearTimeout(fallback);
    });
    return id;
  };
  window.cancelIdleCallback = (id: number): void => {
    pending.get(id)?.();
    pending.delete(id);
  };
}

export {};
