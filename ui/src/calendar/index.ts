// The calendar of appointments and the rescheduling dialog.
export { CalendarDialog } from './CalendarDialog';
export type { CalendarDialogProps } from './CalendarDialog';
export { RescheduleDialog } from './RescheduleDialog';
export type { RescheduleDialogProps } from './RescheduleDialog';
export { MonthView } from './MonthView';
export { WeekView } from './WeekView';
export { AgendaView } from './AgendaView';
export { AppointmentChip } from './AppointmentChip';
export type { CalendarAppointment, CalendarView } from './calendarMath';
