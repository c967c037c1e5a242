import { useMemo, useState } from 'react';
import { ChevronLeft, ChevronRight, RefreshCw } from 'lucide-react';
import { IconButton, ModalDialog } from '../components';
import { cn } from '../foundation/cn';
import { useAppointments } from '../hooks/useAppointments';
import { AgendaView } from './AgendaView';
import { MonthView } from './MonthView';
import { RescheduleDialog } from './RescheduleDialog';
import { WeekView } from './WeekView';
import {
  calendarViews,
  dayKeyOf,
  monthGridDays,
  periodLabel,
  startOfDay,
  stepCursor,
  weekDays,
  type CalendarAppointment,
  type CalendarView,
} from './calendarMath';

// The days the view shows at `cursor`, which the read of the appointments brings in first; none
// for the list, which shows every day.
function daysInView(view: CalendarView, cursor: Date): { from: string; to: string } | undefined {
  if (view === 'agenda') return undefined;
  const days = view === 'week' ? weekDays(cursor) : monthGridDays(cursor);
  return { from: dayKeyOf(days[0]), to: dayKeyOf(days[days.length - 1]) };
}

export interface CalendarDialogProps {
  isOpen: boolean;
  vaultPath: string;
  onClose: () => void;
  onOpenReport: (patient: string, episode: string, filename: string, specialty: string) => void;
}

// The appointments of the whole vault by month, week or as a list of days.
export function CalendarDialog({ isOpen, vaultPath, onClose, onOpenReport }: CalendarDialogProps) {
  const [view, setView] = useState<CalendarView>('month');
  const [cursor, setCursor] = useState(() => startOfDay(new Date()));
  const [rescheduling, setRescheduling] = useState<CalendarAppointment | null>(null);
  const first = useMemo(() => daysInView(view, cursor), [view, cursor]);
  const { byDay, loading, viewLoading, error, reload } = useAppointments(vaultPath, isOpen, first);
  const today = startOfDay(new Date());
  // The days in view are not read yet: the view would only say they have none.
  const waiting = viewLoading;

  const open = (a: CalendarAppointment) => {
    onOpenReport(a.patient, a.episode, a.filename, a.specialty);
    onClose();
  };

  const navigable = view !== 'agenda';
  const header = (
    <div className="flex flex-wrap items-center gap-2">
      {navigable && (
        <>
          <IconButton title="Previous" onClick={() => setCursor((c) => stepCursor(view, c, -1))}>
            <ChevronLeft className="h-4 w-4" />
          </IconButton>
          <span className="min-w-[9rem] text-center text-sm font-medium text-slate-700" data-testid="period-label">
            {periodLabel(view, cursor)}
          </span>
          <IconButton title="Next" onClick={() => setCursor((c) => stepCursor(view, c, 1))}>
            <ChevronRight className="h-4 w-4" />
          </IconButton>
          <button
            type="button"
            onClick={() => setCursor(startOfDay(new Date()))}
            className="rounded-md border border-slate-300 px-2 py-1 text-xs font-medium text-slate-700 hover:bg-slate-50"
          >
            Today
          </button>
        </>
      )}
      <div role="tablist" aria-label="View" className="ml-2 inline-flex rounded-md border border-slate-300 p-0.5">
        {calendarViews.map((v) => (
          <button
            key={v}
            type="button"
            role="tab"
            aria-selected={view === v}
            onClick={() => setView(v)}
            className={cn(
              'rounded px-2 py-0.5 text-xs font-medium capitalize',
              view === v ? 'bg-blue-600 text-white' : 'text-slate-600 hover:bg-slate-100',
            )}
          >
            {v}
          </button>
        ))}
      </div>
      <IconButton title="Refresh" onClick={() => void reload()}>
        <RefreshCw className={cn('h-4 w-4', loading && 'animate-spin')} />
      </IconButton>
    </div>
  );

  return (
    <>
      <ModalDialog
        isOpen={isOpen}
        title="Calendar"
        onClose={onClose}
        headerActions={header}
        className="h-[85vh] max-w-6xl"
        bodyClassName="flex flex-col p-0"
      >
        {error && (
          <div role="alert" className="border-b border-red-200 bg-red-50 px-4 py-2 text-sm text-red-700">
            {error}
          </div>
        )}
        {waiting && (
          // The view stays usable below while its days are read (the month in view comes first).
          <div
            role="status"
            className="border-b border-slate-200 bg-slate-50 px-4 py-2 text-center text-sm text-slate-500"
          >
            Loading appointments…
          </div>
        )}
        <div className="min-h-0 flex-1 overflow-auto">
          {view === 'month' && <MonthView cursor={cursor} today={today} byDay={byDay} onOpen={open} />}
          {view === 'week' && (
            <WeekView cursor={cursor} today={today} byDay={byDay} onOpen={open} onReschedule={setRescheduling} />
          )}
          {view === 'agenda' && !waiting && (
            <AgendaView today={today} byDay={byDay} onOpen={open} onReschedule={setRescheduling} />
          )}
        </div>
      </ModalDialog>
      {isOpen && (
        <RescheduleDialog
          appt={rescheduling}
          vaultPath={vaultPath}
          onClose={() => setRescheduling(null)}
          onSaved={() => void reload()}
        />
      )}
    </>
  );
}
