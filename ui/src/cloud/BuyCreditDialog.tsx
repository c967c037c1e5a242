import { TopUpDialog, type TopUpFlowProps } from './TopUpDialog';

export type BuyCreditDialogProps = TopUpFlowProps;

// "Buy credit": the pack picker. While a payment is awaited the dialog cannot be closed.
export function BuyCreditDialog(props: BuyCreditDialogProps) {
  return <TopUpDialog {...props} title="Buy credit" testId="buy-credit-dialog" closeLabel="Close" />;
}
