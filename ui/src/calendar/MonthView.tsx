import { cn } from '../foundation/cn';
import {
  appointmentsPerCell,
  cellText,
  cellTooltip,
  dayKeyOf,
  dayNames,
  monthGridDays,
  type CalendarAppointment,
} from './calendarMath';

export interface MonthViewProps {
  cursor: Date;
  today: Date;
  byDay: ReadonlyMap<string, CalendarAppointment[]>;
  onOpen: (appt: CalendarAppointment) => void;
}

// Six weeks of seven days around the cursor's month; each day shows its first three appointments.
export function MonthView({ cursor, today, byDay, onOpen }: MonthViewProps) {
  const todayKey = dayKeyOf(today);
  return (
    <div className="flex h-full flex-col" data-testid="month-view" role="grid" aria-label="Month">
      <div
        role="row"
        className="grid grid-cols-7 border-b border-slate-200 text-center text-xs font-medium text-slate-500"
      >
        {dayNames.map((d) => (
          <div key={d} role="columnheader" className="py-1">
            {d}
          </div>
        ))}
      </div>
      {/* The weeks are rows for assistive technology; the days stay one grid of the layout. */}
      <div role="rowgroup" className="grid flex-1 grid-cols-7 grid-rows-6">
        {weeksOf(monthGridDays(cursor)).map((week) => (
          <div key={dayKeyOf(week[0])} role="row" className="contents">
            {week.map((day) => {
              const key = dayKeyOf(day);
              const inMonth = day.getMonth() === cursor.getMonth();
              const list = byDay.get(key) ?? [];
              const more = list.length - appointmentsPerCell;
              return (
                <div
                  key={key}
                  data-day={key}
                  role="gridcell"
                  className={cn('min-h-[5.5rem] border-b border-r border-slate-100 p-1', !inMonth && 'bg-slate-50')}
                >
                  <div
                    className={cn(
                      'mb-0.5 inline-flex h-5 min-w-5 items-center justify-center rounded-full px-1 text-xs',
                      key === todayKey
                        ? 'bg-blue-600 font-semibold text-white'
                        : inMonth
                          ? 'text-slate-700'
                          : 'text-slate-500',
                    )}
                  >
                    {day.getDate()}
                  </div>
                  <div className="space-y-0.5">
                    {list.slice(0, appointmentsPerCell).map((a, i) => (
                      <button
                        key={`${a.patient}/${a.episode}/${a.filename}/${i}`}
                        type="button"
                        title={cellTooltip(a)}
                        onClick={() => onOpen(a)}
                        className={cn(
                          'block w-full truncate rounded px-1 text-left text-[11px] leading-4',
                          a.has_time
                            ? 'bg-blue-100 text-blue-800 hover:bg-blue-200'
                            : 'bg-slate-100 text-slate-600 hover:bg-slate-200',
                        )}
                      >
                        {cellText(a)}
                      </button>
                    ))}
                    {more > 0 && <div className="px-1 text-[11px] text-slate-500">+{more} more</div>}
                  </div>
                </div>
              );
            })}
          </div>
        ))}
      </div>
    </div>
  );
}

// The days in weeks of seven.
function weeksOf(days: Date[]): Date[][] {
  const weeks: Date[][] = [];
  for (let i = 0; i < days.length; i += 7) weeks.push(days.slice(i, i + 7));
  return weeks;
}
