import type { CloudCreditState } from './creditTypes';

// A signed-out cloud account with no dialog open and actions that do nothing, for views that
// take the credit state but are tested for something else; `over` sets what a test looks at.
export function idleCloudCredit(over: Partial<CloudCreditState> = {}): CloudCreditState {
  return {
    me: null,
    loading: false,
    installId: null,
    lowBalanceVisible: false,
    topUpOpen: false,
    outOfCreditOpen: false,
    topUpStatus: 'idle',
    topUpError: null,
    openTopUp: () => undefined,
    closeTopUp: () => undefined,
    closeOutOfCredit: () => undefined,
    dismissLowBalance: () => undefined,
    startTopUp: () => undefined,
    openPortal: async () => undefined,
    ...over,
  };
}
