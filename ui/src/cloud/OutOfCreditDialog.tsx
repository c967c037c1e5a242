import { AlertTriangle } from 'lucide-react';
import { Button } from '../components/Button';
import { ModalDialog } from '../components/ModalDialog';
import type { TopUpStatus } from './creditTypes';
import { TopUpPackPicker } from './TopUpPackPicker';

export interface OutOfCreditDialogProps {
  isOpen: boolean;
  packs: readonly number[];
  status: TopUpStatus;
  error: string | null | undefined;
  onPick: (pack: number) => void;
  onClose: () => void;
}

// Shown when a cloud call is refused for lack of credit: the packs to top up with. A click on
// the dimmed page does not close it, and nothing closes it while a payment is awaited.
export function OutOfCreditDialog({ isOpen, packs, status, error, onPick, onClose }: OutOfCreditDialogProps) {
  const waiting = status === 'waiting';
  const close = () => {
    if (!waiting) onClose();
  };
  return (
    <ModalDialog
      isOpen={isOpen}
      title={
        <span className="flex items-center gap-2">
          <AlertTriangle aria-hidden="true" className="h-5 w-5 text-red-600" />
          You are out of credit
        </span>
      }
      onClose={close}
      closeOnBackdrop={false}
      showCloseButton={false}
      alert
      className="max-w-xl"
      testId="out-of-credit-dialog"
      footer={
        waiting ? undefined : (
          <Button variant={status === 'success' ? 'primary' : 'secondary'} onClick={close}>
            {status === 'success' ? 'Done' : 'Cancel'}
          </Button>
        )
      }
    >
      <p className="mb-3 text-slate-700">Top up to carry on working.</p>
      <TopUpPackPicker packs={packs} status={status} error={error} onPick={onPick} />
    </ModalDialog>
  );
}
