import { afterEach, describe, expect, it, vi } from 'vitest';
import { afterStart, askEarly, endStartAt, holdUntilStarted, invoke, setTransport, startHolds } from './index';
import type { Transport } from './transport';

// A back end that answers every call with its number and records what it was asked.
function counting(fail?: string): { asked: string[]; t: Transport } {
  const asked: string[] = [];
  return {
    asked,
    t: {
      call(cmd, args) {
        asked.push(`${cmd} ${JSON.stringify(args)}`);
        return cmd === fail
          ? Promise.reject({ type: 'VaultNotFound', message: 'gone' })
          : Promise.resolve(asked.length);
      },
    },
  };
}

afterEach(() => {
  vi.useRealTimers();
  setTransport(undefined);
});

describe('the start', () => {
  it('answers the first equal call from its early call, and every other call from the back end', async () => {
    vi.useFakeTimers();
    const { asked, t } = counting('load_settings');
    setTransport(t);
    askEarly('get_vault_persons', { vaultPath: null });
    askEarly('get_vault_persons', { vaultPath: null }); // asked once
    askEarly('load_settings', { vaultPath: null });
    endStartAt(null, 5000);
    expect(asked).toEqual(['get_vault_persons {"vaultPath":null}', 'load_settings {"vaultPath":null}']);

    await expect(invoke('get_vault_persons', { vaultPath: '/other' })).resolves.toBe(3);
    await expect(invoke('get_vault_persons', { vaultPath: null })).resolves.toBe(1);
    await expect(invoke('get_vault_persons', { vaultPath: null })).resolves.toBe(4);
    // A failed early call fails the call that takes it, with the error as sent.
    await expect(invoke('load_settings', { vaultPath: null })).rejects.toEqual({
      type: 'VaultNotFound',
      message: 'gone',
    });
    expect(asked).toHaveLength(4);
  });

  it('drops early answers not taken when it ends, so that no later call gets a start-time answer', async () => {
    vi.useFakeTimers();
    setTransport(counting().t);
    askEarly('get_vault_persons', { vaultPath: null });
    endStartAt(null, 5000);
    await expect(afterStart()).resolves.toBeUndefined(); // no rows to wait for: nothing is held
    vi.advanceTimersByTime(5000);
    await expect(invoke('get_vault_persons', { vaultPath: null })).resolves.toBe(2);
  });

  it('holds later work and the held commands until the first rows are marked on the timeline', async () => {
    const { asked, t } = counting();
    setTransport(t);
    askEarly('get_vault_persons', { vaultPath: null });
    holdUntilStarted(['get_all_persons_summary']);
    endStartAt('rows-shown-test', 60000);
    let over = false;
    void afterStart().then(() => (over = true));
    const summary = invoke('get_all_persons_summary', { vaultPath: null });
    await expect(invoke('load_library', {})).resolves.toBe(2); // not held: sent at once
    expect(over).toBe(false);
    expect(startHolds()).toBe(true);
    expect(asked).toEqual(['get_vault_persons {"vaultPath":null}', 'load_library {}']);

    performance.mark('rows-shown-test');
    await afterStart();
    expect(startHolds()).toBe(false);
    await expect(summary).resolves.toBe(3);
    // Over: the early answer not taken is gone, and held commands go at once.
    await expect(invoke('get_vault_persons', { vaultPath: null })).resolves.toBe(4);
    await expect(invoke('get_all_persons_summary', { vaultPath: null })).resolves.toBe(5);
  });

  it('ends at the latest after its longest wait when the rows never show', async () => {
    vi.useFakeTimers();
    setTransport(counting().t);
    endStartAt('rows-never-shown-test', 5000);
    let over = false;
    void afterStart().then(() => (over = true));
    await vi.advanceTimersByTimeAsync(4999);
    expect(over).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(over).toBe(true);
  });
});
