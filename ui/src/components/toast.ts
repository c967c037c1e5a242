// A short message shown in the corner of the window.
export type ToastKind = 'success' | 'info' | 'warning' | 'error';

export interface Toast {
  id: string;
  message: string;
  type: ToastKind;
}
