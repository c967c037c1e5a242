import { Button } from '../components/Button';
import { ModalDialog } from '../components/ModalDialog';
import type { TopUpStatus } from './creditTypes';
import { TopUpPackPicker } from './TopUpPackPicker';

export interface BuyCreditDialogProps {
  isOpen: boolean;
  packs: readonly number[];
  status: TopUpStatus;
  error: string | null | undefined;
  onPick: (pack: number) => void;
  onClose: () => void;
}

// "Buy credit": the pack picker. While a payment is awaited the dialog cannot be closed.
export function BuyCreditDialog({ isOpen, packs, status, error, onPick, onClose }: BuyCreditDialogProps) {
  const waiting = status === 'waiting';
  const close = () => {
    if (!waiting) onClose();
  };
  return (
    <ModalDialog
      isOpen={isOpen}
      title="Buy credit"
      onClose={close}
      showCloseButton={!waiting}
      className="max-w-xl"
      testId="buy-credit-dialog"
      footer={
        waiting ? undefined : (
          <Button variant={status === 'success' ? 'primary' : 'secondary'} onClick={close}>
            {status === 'success' ? 'Done' : 'Close'}
          </Button>
        )
      }
    >
      <TopUpPackPicker packs={packs} status={status} error={error} onPick={onPick} />
    </ModalDialog>
  );
}
