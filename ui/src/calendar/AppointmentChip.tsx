import { CalendarClock } from 'lucide-react';
import { cn } from '../foundation/cn';
import type { CalendarAppointment } from './calendarMath';
import { IconButton } from '../components/IconButton';

export interface AppointmentChipProps {
  appt: CalendarAppointment;
  onOpen: (appt: CalendarAppointment) => void;
  onReschedule: (appt: CalendarAppointment) => void;
}

// One appointment in a week column: time, person and domain; rescheduling on hover.
export function AppointmentChip({ appt, onOpen, onReschedule }: AppointmentChipProps) {
  return (
    <div
      className={cn(
        'group relative rounded-md border px-2 py-1 text-xs',
        appt.has_time ? 'border-blue-200 bg-blue-50 text-blue-900' : 'border-slate-200 bg-slate-50 text-slate-500',
      )}
    >
      <button
        type="button"
        title={`${appt.patientLabel} — ${appt.specialty}`}
        onClick={() => onOpen(appt)}
        className="block w-full min-w-0 text-left focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500"
      >
        {appt.timeLabel && <span className="font-semibold tabular-nums">{appt.timeLabel}</span>}
        <span className="block truncate font-medium">{appt.patientLabel}</span>
        <span className="block truncate opacity-75">{appt.specialty}</span>
      </button>
      <IconButton
        variant="plain"
        title="Reschedule"
        onClick={() => onReschedule(appt)}
        className="absolute right-1 top-1 hidden rounded bg-white/90 p-0.5 text-slate-600 shadow-sm hover:text-blue-700 focus:block group-hover:block"
      >
        <CalendarClock className="h-3.5 w-3.5" />
      </IconButton>
    </div>
  );
}
