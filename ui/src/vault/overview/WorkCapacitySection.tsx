import { useState } from 'react';
import { Button } from '../../components';
import { errorText } from '../../foundation/errors';
import type { OverviewWorkCapacity } from '../../foundation/personOverviewData';
import { formatHours } from './workCapacity';
import { WorkResumptionBars } from './WorkResumptionBars';

export interface WorkCapacitySectionProps {
  workCapacity: OverviewWorkCapacity | null;
  // Offered when the latest report was not checked yet; resolves when the extraction ended.
  onExtract?: () => Promise<unknown> | void;
}

export function hoursLimitationText(h: { hours_per_day?: number | null; hours_per_week?: number | null }): string {
  const parts: string[] = [];
  if (typeof h.hours_per_day === 'number') parts.push(`max ${formatHours(h.hours_per_day)} u/dag`);
  if (typeof h.hours_per_week === 'number') parts.push(`max ${formatHours(h.hours_per_week)} u/week`);
  return `Medische urenbeperking${parts.length > 0 ? ` — ${parts.join(' · ')}` : ''}`;
}

// What the latest report says about the person's capacity for work.
export function WorkCapacitySection({ workCapacity, onExtract }: WorkCapacitySectionProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const hl = workCapacity?.hours_limitation;
  const wr = workCapacity?.work_resumption;
  const limits = workCapacity?.limitations ?? [];
  const hasHl = !!hl?.applies;
  const hasWr = (wr?.schedule ?? []).length > 0;
  if (!hasHl && !hasWr && limits.length === 0 && !onExtract) return null;

  const extract = async () => {
    if (!onExtract) return;
    setBusy(true);
    setError('');
    try {
      await onExtract();
    } catch (e) {
      setError(`Extraction failed: ${errorText(e)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="space-y-2" aria-label="Work capacity">
      <h3 className="text-sm font-semibold text-slate-800">Work capacity — from the latest session</h3>
      {hasHl && hl && (
        <div>
          <p className="text-sm font-medium">{hoursLimitationText(hl)}</p>
          {hl.reason && <p className="text-xs text-slate-500">{hl.reason}</p>}
        </div>
      )}
      {hasWr && wr && <WorkResumptionBars resumption={wr} dailyLimit={hasHl ? hl?.hours_per_day : null} />}
      {limits.length > 0 && (
        <ul className="list-disc pl-5 text-sm">
          {limits.map((l, i) => (
            <li key={i}>
              {l.description}
              {l.reason ? ` — waarom: ${l.reason}` : ''}
            </li>
          ))}
        </ul>
      )}
      {onExtract && (
        <div className="rounded bg-amber-50 p-2 text-sm">
          <p>The latest report has not been checked for work-capacity details yet.</p>
          <Button size="sm" className="mt-1" disabled={busy} onClick={() => void extract()}>
            {busy ? 'Extracting…' : 'Extract from report text'}
          </Button>
          {error && <p className="mt-1 text-xs text-red-600">{error}</p>}
        </div>
      )}
    </section>
  );
}
