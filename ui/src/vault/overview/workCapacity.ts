// Figures of the work-capacity section and the sick-leave timeline of the person overview.

export interface PoortwachterMilestone {
  week: number;
  label: string;
}

export const poortwachterMilestones: PoortwachterMilestone[] = [
  { week: 6, label: 'Probleemanalyse' },
  { week: 8, label: 'Plan van aanpak' },
  { week: 42, label: '42e-weeks melding' },
  { week: 52, label: '1e jaar' },
  { week: 88, label: 'WIA-aanvraag' },
  { week: 104, label: '2e jaar' },
];

export function formatHours(h: number): string {
  return Number.isInteger(h) ? String(h) : h.toFixed(1);
}

export type PoortwachterTone = 'red' | 'amber' | 'green';

export function poortwachterTone(week: number): PoortwachterTone {
  if (week >= 88) return 'red';
  if (week >= 42) return 'amber';
  return 'green';
}

export function poortwachterPercent(week: number): number {
  return Math.max(0, Math.min(100, (week / 104) * 100));
}

// The height of one day's bar. A missing, zero or negative full day counts as 8 hours, so a
// bad value never turns into NaN or Infinity.
export function resumptionBarPercent(hours: number, fullDayHours: number | null | undefined): number {
  const full = typeof fullDayHours === 'number' && fullDayHours > 0 ? fullDayHours : 8;
  const pct = (hours / full) * 100;
  if (!Number.isFinite(pct)) return 0;
  return Math.max(0, Math.min(100, pct));
}
