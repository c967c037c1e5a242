// The parts of the cloud account state that the credit views read. The cloud account hook's
// state satisfies these shapes; the views take it as it is.

export interface CreditStatus {
  balance_display_eur: number;
  currency: string;
  low_balance: boolean;
  out_of_credit: boolean;
}

export type TopUpStatus = 'idle' | 'waiting' | 'success' | 'error';

export interface CloudCreditState {
  me: CreditStatus | null;
  loading: boolean;
  installId: string | null | undefined;
  lowBalanceVisible: boolean;
  topUpOpen: boolean;
  outOfCreditOpen: boolean;
  topUpStatus: TopUpStatus;
  topUpError: string | null | undefined;
  openTopUp: () => void;
  closeTopUp: () => void;
  closeOutOfCredit: () => void;
  dismissLowBalance: () => void;
  startTopUp: (pack: number) => void | Promise<void>;
  openPortal: () => Promise<void>;
}
