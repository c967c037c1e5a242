import type { TrackingEntry } from '../commands';
import { cn } from '../foundation/cn';
import { dayMonth, severityOf, symptomLabel, tableRows, type CheckInData } from './symptoms';

export interface SymptomTableProps {
  checkIns: TrackingEntry[];
  parsed: CheckInData[];
}

// One column per check-in, oldest first; one row per symptom that was ever above zero.
export function SymptomTable({ checkIns, parsed }: SymptomTableProps) {
  const rows = tableRows(parsed);
  if (rows.length === 0) return null;
  return (
    <section>
      <h3 className="mb-1.5 text-sm font-semibold text-slate-800">Over time</h3>
      <div className="overflow-x-auto rounded-md border border-slate-200">
        <table className="text-xs" aria-label="Over time">
          <thead>
            <tr className="bg-slate-50">
              <th className="px-2 py-1" />
              {checkIns.map((c) => (
                <th key={c.id} scope="col" className="px-2 py-1 font-medium tabular-nums text-slate-500">
                  {dayMonth(c.date)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((key) => {
              const label = symptomLabel(key);
              return (
                <tr key={key} className="border-t border-slate-100">
                  <th scope="row" className="whitespace-nowrap px-2 py-1 text-left font-normal text-slate-700">
                    {label}
                  </th>
                  {parsed.map((p, i) => {
                    const level = p.scores[key];
                    if (level === undefined) {
                      return (
                        <td key={checkIns[i].id} title="Not reported" className="px-2 py-1 text-center text-slate-300">
                          ·
                        </td>
                      );
                    }
                    const s = severityOf(level);
                    return (
                      <td key={checkIns[i].id} title={`${label}: ${s.name}`} className="px-1 py-1 text-center">
                        <span className={cn('inline-block w-6 rounded border font-semibold', s.className)}>
                          {level}
                        </span>
                      </td>
                    );
                  })}
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <p className="mt-1 text-xs text-slate-500">Only symptoms that have been above zero at least once are shown.</p>
    </section>
  );
}
