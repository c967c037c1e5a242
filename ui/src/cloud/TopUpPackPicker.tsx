import { CheckCircle2, Loader2 } from 'lucide-react';
import type { TopUpStatus } from './creditTypes';
import { formatCredit } from './formatCredit';

export interface TopUpPackPickerProps {
  packs: readonly number[];
  status: TopUpStatus;
  error: string | null | undefined;
  onPick: (pack: number) => void;
}

// The credit packs to buy, or the state of a running payment.
export function TopUpPackPicker({ packs, status, error, onPick }: TopUpPackPickerProps) {
  if (status === 'waiting') {
    return (
      <div className="flex flex-col items-center gap-2 py-6 text-center" role="status">
        <Loader2 aria-hidden="true" className="h-6 w-6 animate-spin text-blue-600" />
        <p className="font-medium text-slate-900">Waiting for payment…</p>
        <p className="text-slate-600">
          Complete the payment in your browser. This window updates the credit automatically.
        </p>
      </div>
    );
  }
  if (status === 'success') {
    return (
      <div className="flex flex-col items-center gap-2 py-6 text-center" role="status">
        <CheckCircle2 aria-hidden="true" className="h-6 w-6 text-emerald-600" />
        <p className="font-medium text-slate-900">Credit updated</p>
        <p className="text-slate-600">Your payment has been processed. You can carry on working.</p>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-3">
      {status === 'error' && error && (
        <div role="alert" className="rounded-md border border-red-200 bg-red-50 px-3 py-2 text-red-700">
          {error}
        </div>
      )}
      <div className="grid grid-cols-4 gap-2">
        {packs.map((pack) => (
          <button
            key={pack}
            type="button"
            onClick={() => onPick(pack)}
            className="flex flex-col items-center rounded-md border border-slate-300 bg-white px-2 py-3 hover:border-blue-400 hover:bg-blue-50 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500"
          >
            <span className="text-base font-semibold text-slate-900">{formatCredit(pack, 'EUR')}</span>
            <span className="text-xs text-slate-500">one-off</span>
          </button>
        ))}
      </div>
      <p className="text-xs text-slate-500">Payment is handled securely by Stripe in your browser.</p>
    </div>
  );
}
