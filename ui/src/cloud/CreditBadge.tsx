import { Wallet } from 'lucide-react';
import { cn } from '../foundation/cn';
import type { CreditStatus } from './creditTypes';
import { formatCredit } from './formatCredit';

export type CreditBadgeState = 'pending' | 'red' | 'yellow' | 'green';

export interface CreditBadgeProps {
  me: CreditStatus | null;
  loading: boolean;
  onClick: () => void;
}

export function creditBadgeState(me: CreditStatus | null): CreditBadgeState {
  if (!me) return 'pending';
  if (me.out_of_credit) return 'red';
  if (me.low_balance) return 'yellow';
  return 'green';
}

const stateClasses: Record<CreditBadgeState, string> = {
  pending: 'border-slate-300 bg-slate-100 text-slate-600 hover:bg-slate-200',
  red: 'border-red-300 bg-red-50 text-red-700 hover:bg-red-100',
  yellow: 'border-amber-300 bg-amber-50 text-amber-800 hover:bg-amber-100',
  green: 'border-emerald-300 bg-emerald-50 text-emerald-700 hover:bg-emerald-100',
};

// The header's cloud credit: the balance in a colour that tells how much is left.
export function CreditBadge({ me, loading, onClick }: CreditBadgeProps) {
  const state = creditBadgeState(me);
  const text = me ? formatCredit(me.balance_display_eur, me.currency) : loading ? 'Cloud…' : 'Cloud';
  return (
    <button
      type="button"
      onClick={onClick}
      title="Mavrel Vuvod cloud credit — click to top up"
      aria-label={`Cloud credit: ${text}`}
      data-state={state}
      className={cn(
        'inline-flex items-center gap-1.5 rounded-full border px-2.5 py-1 text-xs font-medium tabular-nums transition-colors',
        'focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500',
        stateClasses[state],
      )}
    >
      <Wallet aria-hidden="true" className="h-3.5 w-3.5" />
      <span>{text}</span>
    </button>
  );
}
