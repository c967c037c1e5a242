// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest';
import { startFakeServer, hostPerFile, quietConsole } from '../testing';
import { PAYMENT_PENDING_MESSAGE, useCloudAccount } from './useCloudAccount';
import { useUpdater } from './useUpdater';

const realSetTimeout = globalThis.setTimeout;
const pause = (ms: number) => new Promise((r) => realSetTimeout(r, ms));
async function until(check: () => boolean, what: string, timeoutMs = 15_000): Promise<void> {
  const end = performance.now() + timeoutMs;
  while (!check()) {
    if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
    await act(() => pause(10));
  }
}

// Moves the fake clock on in steps of the watch's pause until the condition holds (a step may
// come before the hook has set its next pause, so one step is not always enough).
async function advanceUntil(check: () => boolean, what: string): Promise<void> {
  const end = performance.now() + 60_000;
  while (!check()) {
    if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
    const reads = meReads();
    await act(() => vi.advanceTimersByTimeAsync(3000));
    for (let i = 0; i < 50 && !check() && meReads() === reads; i++) await act(() => pause(5));
    await act(() => pause(5));
  }
}

interface Me {
  balance_display_eur: number;
  low_balance: boolean;
  out_of_credit: boolean;
}
let me: Me = { balance_display_eur: 20, low_balance: false, out_of_credit: false };
const cloud = await startFakeServer({
  'POST /api/register': {
    body: {
      install_id: 'inst-1',
      litellm_key: 'sk-cloud-1',
      proxy_base_url: 'http://127.0.0.1:9',
      default_model: 'claude-opus-5',
    },
  },
  'GET /api/me': () => ({
    body: {
      install_id: 'inst-1',
      spend_display_eur: 0,
      max_display_eur: 0,
      currency: 'EUR',
      markup_multiplier: 1,
      default_model: 'claude-opus-5',
      ...me,
    },
  }),
  'POST /api/checkout/topup': { body: { checkout_url: 'https://pay.example/checkout/1', session_id: 'cs_1' } },
});
const suite = hostPerFile({ env: { MAVREL_SIDECAR_BASE: cloud.url } });
afterAll(() => cloud.close());
afterEach(() => vi.useRealTimers());

const meReads = () => cloud.requestsTo('GET /api/me').length;

describe('cloud account', () => {
  it('shows no error before registration, then the account, its credential and the low-balance banner rule', async () => {
    const warn = vi.spyOn(console, 'warn');
    const { result, unmount } = renderHook(() => useCloudAccount());
    await until(() => !result.current.loading, 'the first refresh');
    expect(result.current.ready).toBe(false);
    expect(result.current.error).toBeNull();
    expect(warn).not.toHaveBeenCalledWith('[cloud] refresh failed:', expect.anything());
    expect(result.current.ensureCredit()).toBe(true);

    await act(() => result.current.retryRegister());
    expect(result.current.me?.balance_display_eur).toBe(20);
    expect(result.current.installId).toBe('inst-1');
    expect(result.current.credential).toEqual({ apiKey: 'sk-cloud-1', endpoint: 'http://127.0.0.1:9/v1' });
    expect(result.current.lowBalanceVisible).toBe(false);

    const refreshWith = async (state: Partial<Me>) => {
      me = { ...me, ...state };
      await act(() => result.current.refresh());
    };
    await refreshWith({ low_balance: true });
    expect(result.current.lowBalanceVisible).toBe(true);
    act(() => result.current.dismissLowBalance());
    await refreshWith({ low_balance: true });
    expect(result.current.lowBalanceVisible).toBe(false);
    await refreshWith({ low_balance: false });
    await refreshWith({ low_balance: true });
    expect(result.current.lowBalanceVisible).toBe(true);
    await refreshWith({ low_balance: true, out_of_credit: true });
    expect(result.current.lowBalanceVisible).toBe(false);
    let allowed = true;
    act(() => {
      allowed = result.current.ensureCredit();
    });
    expect(allowed).toBe(false);
    expect(result.current.outOfCreditOpen).toBe(true);
    me = { balance_display_eur: 4.5, low_balance: false, out_of_credit: false };
    await act(() => result.current.refresh());
    unmount();
    warn.mockRestore();
  });

  it('watches the balance after a checkout until it rises by more than the tolerance', async () => {
    const { result, unmount } = renderHook(() => useCloudAccount());
    await until(() => result.current.me?.balance_display_eur === 4.5, 'the balance');
    vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval', 'Date'] });
    act(() => result.current.openOutOfCredit());
    act(() => void result.current.startTopUp(10));
    await until(
      () => suite.host.shellCalls.some((c) => JSON.stringify(c).includes('https://pay.example/checkout/1')),
      'the checkout',
    );
    expect(result.current.topUpStatus).toBe('waiting');

    me = { ...me, balance_display_eur: 4.5005 };
    await advanceUntil(() => result.current.me?.balance_display_eur === 4.5005, 'the second read');
    expect(result.current.topUpStatus).toBe('waiting');

    me = { ...me, balance_display_eur: 14.5 };
    await advanceUntil(() => result.current.topUpStatus === 'success', 'success');
    expect(result.current.outOfCreditOpen).toBe(false);
    expect(cloud.requestsTo('POST /api/checkout/topup')[0].query.get('pack')).toBe('10');
    unmount();
  });

  it(
    'gives up after five minutes without a payment, and stops watching when the dialog closes',
    { timeout: 90_000 },
    async () => {
      me = { balance_display_eur: 4.5, low_balance: false, out_of_credit: false };
      const { result, unmount } = renderHook(() => useCloudAccount());
      await until(() => result.current.me?.balance_display_eur === 4.5, 'the balance');
      vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval', 'Date'] });
      act(() => void result.current.startTopUp(25));
      await until(() => cloud.requestsTo('POST /api/checkout/topup').length === 2, 'the checkout');
      const before = meReads();
      await advanceUntil(() => result.current.topUpStatus === 'error', 'the time-out');
      expect(meReads() - before).toBeGreaterThan(50);
      expect(result.current.topUpError).toBe(PAYMENT_PENDING_MESSAGE);

      act(() => void result.current.startTopUp(50));
      await until(() => cloud.requestsTo('POST /api/checkout/topup').length === 3, 'the third checkout');
      act(() => result.current.closeTopUp());
      const reads = meReads();
      await act(() => vi.advanceTimersByTimeAsync(9000));
      await act(() => pause(100));
      expect(meReads()).toBe(reads);
      expect(result.current.topUpStatus).toBe('idle');
      unmount();
    },
  );
});

describe('updater', () => {
  it('checks once three seconds after start and shows a failing check', async () => {
    // The failing check and update are logged.
    quietConsole('warn');
    quietConsole('error');
    vi.useFakeTimers({ toFake: ['setTimeout', 'Date'] });
    const { result, unmount } = renderHook(() => useUpdater());
    await act(() => vi.advanceTimersByTimeAsync(2900));
    expect(result.current.checkStatus).toBe('idle');
    await act(() => vi.advanceTimersByTimeAsync(200));
    await until(() => result.current.checkStatus !== 'checking' && result.current.checkStatus !== 'idle', 'the check');
    // This build's shell offers no updater yet, so the check fails with the shell's refusal.
    expect(result.current.checkStatus).toBe('error');
    expect(result.current.checkError).toBeTruthy();
    expect(result.current.lastCheckedAt).not.toBeNull();
    await act(() => result.current.installUpdate());
    expect(result.current.updating).toBe(false);
    expect(result.current.error).toBeTruthy();
    unmount();
  });
});
