import type { OverviewWorkResumption } from '../../foundation/personOverviewData';
import { formatHours, resumptionBarPercent } from './workCapacity';

export interface WorkResumptionBarsProps {
  resumption: OverviewWorkResumption;
  // The daily limit of the hours limitation, drawn as a line.
  dailyLimit?: number | null;
}

// One bar per day of the work-resumption schedule, as a share of a full working day.
export function WorkResumptionBars({ resumption, dailyLimit }: WorkResumptionBarsProps) {
  const schedule = resumption.schedule ?? [];
  const full = resumption.full_day_hours;
  const limitPct = typeof dailyLimit === 'number' ? resumptionBarPercent(dailyLimit, full) : null;
  return (
    <div>
      <div className="flex items-end gap-2">
        {schedule.map((d, i) => (
          <div key={`${i}-${d.day}`} className="flex w-10 flex-col items-center">
            <div className="relative h-20 w-6 rounded bg-slate-100" title={d.note ?? undefined}>
              <div
                data-testid="resumption-bar"
                className="absolute bottom-0 left-0 right-0 rounded bg-sky-500"
                style={{ height: `${resumptionBarPercent(d.hours, full)}%` }}
              />
              {limitPct !== null && typeof dailyLimit === 'number' && (
                <div
                  title={`Limit: ${formatHours(dailyLimit)} u/dag`}
                  className="absolute left-0 right-0 border-t-2 border-dashed border-red-500"
                  style={{ bottom: `${limitPct}%` }}
                />
              )}
            </div>
            <span className="mt-0.5 text-[10px] text-slate-600">{`${d.day}${d.note ? '*' : ''}`}</span>
          </div>
        ))}
      </div>
      {resumption.reason && <p className="mt-1 text-xs text-slate-500">{resumption.reason}</p>}
    </div>
  );
}
