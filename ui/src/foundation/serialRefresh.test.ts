import { describe, expect, it } from 'vitest';
import { serialRefresh } from './serialRefresh';

// A run that waits until the test lets it end; `runs` counts the runs started.
function heldRuns() {
  const ends: { ok: () => void; fail: (e: unknown) => void }[] = [];
  let runs = 0;
  const run = () =>
    new Promise<void>((ok, fail) => {
      runs += 1;
      ends.push({ ok, fail });
    });
  const settle = async (failure?: unknown) => {
    const end = ends.shift();
    if (!end) throw new Error('no run is waiting');
    if (failure === undefined) end.ok();
    else end.fail(failure);
    for (let i = 0; i < 5; i++) await Promise.resolve();
  };
  return { run, settle, runs: () => runs };
}

describe('serialRefresh', () => {
  it('answers a burst of asks during a run with one run after it', async () => {
    const h = heldRuns();
    const ask = serialRefresh(h.run);
    const first = ask();
    const burst = Array.from({ length: 50 }, () => ask());
    expect(h.runs()).toBe(1);
    let burstDone = false;
    void Promise.all(burst).then(() => (burstDone = true));
    await h.settle();
    await first;
    expect(h.runs()).toBe(2);
    expect(burstDone).toBe(false);
    await h.settle();
    await Promise.all(burst);
    expect(h.runs()).toBe(2);
    // Quiet again: the next ask runs at once.
    const later = ask();
    expect(h.runs()).toBe(3);
    await h.settle();
    await later;
  });

  it('a failed run fails only its own asks; the queued run still follows', async () => {
    const h = heldRuns();
    const ask = serialRefresh(h.run);
    const first = ask();
    const second = ask();
    const failure = new Error('unreadable');
    await h.settle(failure);
    await expect(first).rejects.toBe(failure);
    expect(h.runs()).toBe(2);
    await h.settle();
    await expect(second).resolves.toBeUndefined();
  });
});
