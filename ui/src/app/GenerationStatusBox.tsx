import { useEffect, useState } from 'react';
import { cn } from '../foundation/cn';
import { useResetOn } from '../hooks/useResetOn';
import type { GenerationStatus } from './types';

export interface GenerationStatusBoxProps {
  // A generation runs; the seconds count from zero each time it starts.
  loading: boolean;
  // The box is drawn (a pipeline shows its own progress instead); the count goes on meanwhile.
  shown: boolean;
  status: GenerationStatus;
}

// The progress of a single model call with the seconds since it started. The seconds are kept
// here, counted every 100 ms while the generation runs (the last value stays until the next
// start), so their tick draws this box and nothing around it.
export function GenerationStatusBox({ loading, shown, status }: GenerationStatusBoxProps) {
  const [elapsed, setElapsed] = useState(0);
  useResetOn(loading, (running) => running && setElapsed(0));
  useEffect(() => {
    if (!loading) return;
    const start = Date.now();
    const timer = setInterval(() => setElapsed(Date.now() - start), 100);
    return () => clearInterval(timer);
  }, [loading]);

  if (!loading || !shown) return null;
  const sending = status === 'sending' || status === 'receiving';
  const receiving = status === 'receiving';
  return (
    <div
      className="rounded-md border border-slate-200 bg-white p-2 text-xs"
      role="status"
      aria-label="Generation Status"
    >
      <div className="flex items-center justify-between">
        <span className="font-semibold text-slate-700">Generation Status</span>
        <span className="tabular-nums text-slate-500">{(elapsed / 1000).toFixed(1)}s</span>
      </div>
      <div className="mt-1 text-slate-600">
        {status === 'sending' ? 'Sending to Provider...' : status === 'receiving' ? 'Receiving Response...' : ''}
      </div>
      <div className="mt-1.5 flex gap-1">
        <span className={cn('h-1 flex-1 rounded-full', sending ? 'bg-blue-600' : 'bg-slate-200')} />
        <span className={cn('h-1 flex-1 rounded-full', sending ? 'bg-blue-600' : 'bg-slate-200')} />
        <span className={cn('h-1 flex-1 rounded-full', receiving ? 'bg-blue-600' : 'bg-slate-200')} />
      </div>
      <div className="mt-1 flex justify-between text-[10px] uppercase tracking-wide text-slate-500">
        <span>Hydrate</span>
        <span className={cn(status === 'sending' && 'font-semibold text-blue-700')}>Send</span>
        <span className={cn(status === 'receiving' && 'font-semibold text-blue-700')}>Process</span>
      </div>
    </div>
  );
}
