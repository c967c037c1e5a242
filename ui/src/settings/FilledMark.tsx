import { AlertTriangle, CheckCircle2 } from 'lucide-react';

// A green tick beside a filled field, a grey warning sign beside an empty one.
export function FilledMark({ filled }: { filled: boolean }) {
  return filled ? (
    <CheckCircle2 aria-label="Filled" className="h-4 w-4 shrink-0 text-emerald-600" />
  ) : (
    <AlertTriangle aria-label="Empty" className="h-4 w-4 shrink-0 text-slate-400" />
  );
}
