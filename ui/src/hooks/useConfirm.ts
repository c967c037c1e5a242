import { useCallback, useRef, useState } from 'react';

// A confirmation dialog that can be awaited: `confirm` opens it and settles with the answer.

export type ConfirmVariant = 'default' | 'danger' | string;

export interface ConfirmRequest {
  title?: string;
  message?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  variant?: ConfirmVariant;
  focusCancel?: boolean;
}

export interface ConfirmDialogProps {
  isOpen: boolean;
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  variant?: ConfirmVariant;
  focusCancel?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export interface UseConfirmResult {
  confirm: (request: ConfirmRequest) => Promise<boolean>;
  dialogProps: ConfirmDialogProps;
}

export function useConfirm(): UseConfirmResult {
  const [request, setRequest] = useState<ConfirmRequest | null>(null);
  const settle = useRef<((answer: boolean) => void) | null>(null);

  const answer = useCallback((value: boolean) => {
    const resolve = settle.current;
    settle.current = null;
    setRequest(null);
    resolve?.(value);
  }, []);

  const confirm = useCallback((next: ConfirmRequest) => {
    // Only one question at a time: an open one is answered "no".
    const previous = settle.current;
    settle.current = null;
    previous?.(false);
    return new Promise<boolean>((resolve) => {
      settle.current = resolve;
      setRequest(next);
    });
  }, []);

  const onConfirm = useCallback(() => answer(true), [answer]);
  const onCancel = useCallback(() => answer(false), [answer]);

  return {
    confirm,
    dialogProps: {
      isOpen: request !== null,
      title: request?.title ?? '',
      message: request?.message ?? '',
      confirmLabel: request?.confirmLabel,
      cancelLabel: request?.cancelLabel,
      variant: request?.variant,
      focusCancel: request?.focusCancel,
      onConfirm,
      onCancel,
    },
  };
}
