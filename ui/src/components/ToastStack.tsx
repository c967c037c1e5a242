import { AlertCircle, AlertTriangle, CheckCircle2, Info, X } from 'lucide-react';
import type { ComponentType } from 'react';
import { cn } from '../foundation/cn';
import type { Toast, ToastKind } from './toast';
import { IconButton } from './IconButton';

export interface ToastStackProps {
  toasts: readonly Toast[];
  onDismiss: (id: string) => void;
}

const looks: Record<ToastKind, { icon: ComponentType<{ className?: string }>; box: string; icon_: string }> = {
  success: { icon: CheckCircle2, box: 'border-emerald-200 bg-emerald-50 text-emerald-900', icon_: 'text-emerald-600' },
  info: { icon: Info, box: 'border-blue-200 bg-blue-50 text-blue-900', icon_: 'text-blue-600' },
  warning: { icon: AlertTriangle, box: 'border-amber-200 bg-amber-50 text-amber-900', icon_: 'text-amber-600' },
  error: { icon: AlertCircle, box: 'border-red-200 bg-red-50 text-red-900', icon_: 'text-red-600' },
};

// The toasts, newest at the bottom, in the lower right corner above everything else.
export function ToastStack({ toasts, onDismiss }: ToastStackProps) {
  if (toasts.length === 0) return null;
  return (
    <div className="pointer-events-none fixed bottom-4 right-4 z-[600] flex w-80 flex-col gap-2" aria-live="polite">
      {toasts.map((t) => {
        const look = looks[t.type] ?? looks.info;
        const Icon = look.icon;
        return (
          <div
            key={t.id}
            role={t.type === 'error' ? 'alert' : 'status'}
            data-toast-type={t.type}
            className={cn(
              'pointer-events-auto flex items-start gap-2 rounded-md border px-3 py-2 text-sm shadow-md',
              look.box,
            )}
          >
            <Icon className={cn('mt-0.5 h-4 w-4 shrink-0', look.icon_)} />
            <p className="min-w-0 flex-1 whitespace-pre-wrap break-words">{t.message}</p>
            <IconButton
              variant="plain"
              title="Dismiss"
              onClick={() => onDismiss(t.id)}
              className="shrink-0 rounded p-0.5 opacity-60 hover:opacity-100"
            >
              <X className="h-3.5 w-3.5" />
            </IconButton>
          </div>
        );
      })}
    </div>
  );
}
