// Time tracking: the dialog and its duration and totals helpers.
export { TimeTrackingDialog } from './TimeTrackingDialog';
export type { TimeNotifyKind, TimeTrackingDialogProps } from './TimeTrackingDialog';
export { formatDuration, monthGroups, recentEntries, todayTotal, weekTotal } from './timeMath';
