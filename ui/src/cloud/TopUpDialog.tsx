import type { ReactNode } from 'react';
import { Button } from '../components/Button';
import { ModalDialog } from '../components/ModalDialog';
import type { TopUpStatus } from './creditTypes';
import { TopUpPackPicker } from './TopUpPackPicker';

// What a dialog offering the top-up packs is given by the credit views.
export interface TopUpFlowProps {
  isOpen: boolean;
  packs: readonly number[];
  status: TopUpStatus;
  error: string | null | undefined;
  onPick: (pack: number) => void;
  onClose: () => void;
}

export interface TopUpDialogProps extends TopUpFlowProps {
  title: ReactNode;
  testId: string;
  // The footer button's text before a payment succeeds ("Done" after).
  closeLabel: string;
  // An urgent dialog: shown as an alert, with no close button, and the dimmed page does not close it.
  urgent?: boolean;
  // Text above the packs.
  children?: ReactNode;
}

// A dialog around the top-up pack picker. While a payment is awaited nothing closes it.
export function TopUpDialog({
  isOpen,
  packs,
  status,
  error,
  onPick,
  onClose,
  title,
  testId,
  closeLabel,
  urgent = false,
  children,
}: TopUpDialogProps) {
  const waiting = status === 'waiting';
  const close = () => {
    if (!waiting) onClose();
  };
  return (
    <ModalDialog
      isOpen={isOpen}
      title={title}
      onClose={close}
      closeOnBackdrop={!urgent}
      showCloseButton={!urgent && !waiting}
      alert={urgent}
      className="max-w-xl"
      testId={testId}
      footer={
        waiting ? undefined : (
          <Button variant={status === 'success' ? 'primary' : 'secondary'} onClick={close}>
            {status === 'success' ? 'Done' : closeLabel}
          </Button>
        )
      }
    >
      {children}
      <TopUpPackPicker packs={packs} status={status} error={error} onPick={onPick} />
    </ModalDialog>
  );
}
