import { AlertTriangle, X } from 'lucide-react';
import { IconButton } from '../components/IconButton';

export interface LowCreditBannerProps {
  onBuy: () => void;
  onDismiss: () => void;
}

// The corner banner shown while the credit is almost used up.
export function LowCreditBanner({ onBuy, onDismiss }: LowCreditBannerProps) {
  return (
    <div
      role="status"
      className="fixed bottom-4 right-4 z-[350] flex items-center gap-3 rounded-lg border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900 shadow-lg"
    >
      <AlertTriangle aria-hidden="true" className="h-4 w-4 shrink-0 text-amber-600" />
      <span>Almost out of credit. Top up?</span>
      <button
        type="button"
        onClick={() => {
          onDismiss();
          onBuy();
        }}
        className="rounded-md bg-amber-600 px-2.5 py-1 text-xs font-medium text-white hover:bg-amber-700 focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-500"
      >
        Buy credit
      </button>
      <IconButton
        variant="plain"
        title="Close"
        onClick={onDismiss}
        className="rounded p-1 text-amber-700 hover:bg-amber-100 focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-500"
      >
        <X aria-hidden="true" className="h-3.5 w-3.5" />
      </IconButton>
    </div>
  );
}
