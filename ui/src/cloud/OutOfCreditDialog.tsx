import { AlertTriangle } from 'lucide-react';
import { TopUpDialog, type TopUpFlowProps } from './TopUpDialog';

export type OutOfCreditDialogProps = TopUpFlowProps;

// Shown when a cloud call is refused for lack of credit: the packs to top up with. A click on
// the dimmed page does not close it, and nothing closes it while a payment is awaited.
export function OutOfCreditDialog(props: OutOfCreditDialogProps) {
  return (
    <TopUpDialog
      {...props}
      title={
        <span className="flex items-center gap-2">
          <AlertTriangle aria-hidden="true" className="h-5 w-5 text-red-600" />
          You are out of credit
        </span>
      }
      testId="out-of-credit-dialog"
      closeLabel="Cancel"
      urgent
    >
      <p className="mb-3 text-slate-700">Top up to carry on working.</p>
    </TopUpDialog>
  );
}
