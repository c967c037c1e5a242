import { useCallback, useEffect, useRef, useState } from 'react';
import {
  cloudCreateTopup,
  cloudEnsureRegistered,
  cloudGetCredential,
  cloudInstallId,
  cloudOpenPortal,
  cloudStatus,
  type CloudAccount,
  type CloudCredential,
} from '../commands';
import { opener } from '../shell';
import { errorText, logger } from '../foundation';
import { useBackendEvent } from './useBackendEvent';
import { useResetOn } from './useResetOn';

// The page's view of the prepaid cloud account: state and balance, the credential sent with cloud
// requests, the low-balance banner, the out-of-credit dialog and buying credit.

export const CLOUD_STATUS_INTERVAL_MS = 300_000;
export const TOP_UP_POLL_INTERVAL_MS = 3_000;
export const TOP_UP_POLL_LIMIT_MS = 300_000;
export const TOP_UP_PACKS = [10, 25, 50, 75, 100, 150, 200] as const;
export const BALANCE_TOLERANCE = 0.001;

export const BALANCE_UNREADABLE_MESSAGE =
  'Cannot reach the credit server to read your current balance. Try again in a moment.';
export const PAYMENT_PENDING_MESSAGE = 'Payment not received yet. The credit appears as soon as it clears.';

export type TopUpStatus = 'idle' | 'waiting' | 'success' | 'error';

export interface CloudAccountState {
  me: CloudAccount | null;
  ready: boolean;
  loading: boolean;
  error: string | null;
  installId: string | null;
  credential: CloudCredential | null;
  topUpOpen: boolean;
  topUpStatus: TopUpStatus;
  topUpError: string | null;
  outOfCreditOpen: boolean;
  lowBalanceVisible: boolean;
  refresh: () => Promise<void>;
  retryRegister: () => Promise<void>;
  ensureCredit: () => boolean;
  openOutOfCredit: () => void;
  closeOutOfCredit: () => void;
  openTopUp: () => void;
  closeTopUp: () => void;
  startTopUp: (pack: number) => Promise<void>;
  dismissLowBalance: () => void;
  openPortal: () => Promise<void>;
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export function useCloudAccount(): CloudAccountState {
  const [me, setMeState] = useState<CloudAccount | null>(null);
  // The first status read starts when the hook mounts.
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [installId, setInstallId] = useState<string | null>(null);
  const [credential, setCredential] = useState<CloudCredential | null>(null);
  const [topUpOpen, setTopUpOpen] = useState(false);
  const [topUpStatus, setTopUpStatus] = useState<TopUpStatus>('idle');
  const [topUpError, setTopUpError] = useState<string | null>(null);
  const [outOfCreditOpen, setOutOfCreditOpen] = useState(false);
  const [lowBalanceVisible, setLowBalanceVisible] = useState(false);

  const meRef = useRef<CloudAccount | null>(null);
  const [dismissed, setDismissed] = useState(false);
  const topUpGeneration = useRef(0);
  const alive = useRef(true);

  const setMe = useCallback((state: CloudAccount) => {
    meRef.current = state;
    setMeState(state);
  }, []);

  const readStatus = useCallback(
    () =>
      Promise.all([cloudStatus(), cloudGetCredential()])
        .then(
          ([state, cred]) => {
            if (!alive.current) return;
            setMe(state);
            setInstallId(state.install_id);
            setError(null);
            if (cred !== null) setCredential(cred);
          },
          (e: unknown) => {
            if (!alive.current) return;
            const text = errorText(e);
            // An installation the service does not know yet: the start-up registration reports itself.
            if (!text.includes('not_registered')) {
              setError(text);
              logger.warn('[cloud] refresh failed:', text);
            }
          },
        )
        .finally(() => {
          if (alive.current) setLoading(false);
        }),
    [setMe],
  );

  const refresh = useCallback(() => {
    setLoading(true);
    return readStatus();
  }, [readStatus]);

  const retryRegister = useCallback(async () => {
    setLoading(true);
    try {
      await cloudEnsureRegistered();
      await refresh();
    } catch (e) {
      if (alive.current) setError(errorText(e));
    } finally {
      if (alive.current) setLoading(false);
    }
  }, [refresh]);

  useBackendEvent('cloud-ready', () => {
    void refresh();
  });
  useBackendEvent('cloud-error', (payload) => {
    setError(typeof payload === 'string' && payload !== '' ? payload : 'Cloud registration failed');
  });

  useEffect(() => {
    alive.current = true;
    cloudInstallId()
      .then((id) => {
        if (alive.current && id) setInstallId((known) => known ?? id);
      })
      .catch(() => undefined);
    void readStatus();
    const timer = setInterval(() => void refresh(), CLOUD_STATUS_INTERVAL_MS);
    return () => {
      alive.current = false;
      topUpGeneration.current += 1;
      clearInterval(timer);
    };
  }, [readStatus, refresh]);

  // The banner follows every new account state; a dismissal lasts until the balance is no longer
  // low.
  useResetOn(me, () => {
    if (!me) return;
    if (me.low_balance && !me.out_of_credit) {
      if (!dismissed) setLowBalanceVisible(true);
    } else {
      setLowBalanceVisible(false);
      setDismissed(false);
    }
  });

  const ensureCredit = useCallback(() => {
    if (meRef.current?.out_of_credit) {
      setOutOfCreditOpen(true);
      return false;
    }
    return true;
  }, []);

  const openOutOfCredit = useCallback(() => setOutOfCreditOpen(true), []);
  const closeOutOfCredit = useCallback(() => setOutOfCreditOpen(false), []);

  const openTopUp = useCallback(() => {
    setTopUpError(null);
    setTopUpStatus('idle');
    setTopUpOpen(true);
  }, []);

  const closeTopUp = useCallback(() => {
    setTopUpOpen(false);
    setTopUpStatus('idle');
    setTopUpError(null);
    topUpGeneration.current += 1;
  }, []);

  const startTopUp = useCallback(
    async (pack: number) => {
      setTopUpError(null);
      setTopUpStatus('waiting');
      const generation = ++topUpGeneration.current;
      const current = () => generation === topUpGeneration.current;
      const fail = (message: string) => {
        if (!current()) return;
        setTopUpStatus('error');
        setTopUpError(message);
      };

      let oldBalance = meRef.current?.balance_display_eur;
      if (oldBalance === undefined) {
        try {
          const state = await cloudStatus();
          if (!current()) return;
          setMe(state);
          oldBalance = state.balance_display_eur;
        } catch {
          fail(BALANCE_UNREADABLE_MESSAGE);
          return;
        }
      }

      try {
        const checkout = await cloudCreateTopup({ pack });
        if (!current()) return;
        await opener.openUrl(checkout.checkout_url);
      } catch (e) {
        fail(errorText(e));
        return;
      }

      const started = Date.now();
      while (Date.now() - started < TOP_UP_POLL_LIMIT_MS) {
        await sleep(TOP_UP_POLL_INTERVAL_MS);
        if (!current()) return;
        let state: CloudAccount;
        try {
          state = await cloudStatus();
        } catch {
          continue;
        }
        if (!current()) return;
        setMe(state);
        if (state.balance_display_eur > oldBalance + BALANCE_TOLERANCE) {
          setTopUpStatus('success');
          setOutOfCreditOpen(false);
          return;
        }
      }
      fail(PAYMENT_PENDING_MESSAGE);
    },
    [setMe],
  );

  const dismissLowBalance = useCallback(() => {
    setDismissed(true);
    setLowBalanceVisible(false);
  }, []);

  const openPortal = useCallback(async () => {
    const portal = await cloudOpenPortal();
    await opener.openUrl(portal.portal_url);
  }, []);

  return {
    me,
    ready: me !== null,
    loading,
    error,
    installId,
    credential,
    topUpOpen,
    topUpStatus,
    topUpError,
    outOfCreditOpen,
    lowBalanceVisible,
    refresh,
    retryRegister,
    ensureCredit,
    openOutOfCredit,
    closeOutOfCredit,
    openTopUp,
    closeTopUp,
    startTopUp,
    dismissLowBalance,
    openPortal,
  };
}
