// Symptom check-ins: the catalogue, severity levels, keys made from typed text, labels,
// summaries and the texts of the check-in panel.
import { daysBetween } from './journalDates';

export interface Severity {
  level: number;
  name: string;
  className: string;
}

export const severities: readonly Severity[] = [
  { level: 0, name: 'None', className: 'bg-slate-100 text-slate-700 border-slate-300' },
  { level: 1, name: 'Mild', className: 'bg-emerald-100 text-emerald-800 border-emerald-300' },
  { level: 2, name: 'Moderate', className: 'bg-amber-100 text-amber-800 border-amber-300' },
  { level: 3, name: 'Severe', className: 'bg-orange-100 text-orange-800 border-orange-300' },
  { level: 4, name: 'Very severe', className: 'bg-rose-100 text-rose-800 border-rose-300' },
];

export const symptomCatalogue: readonly { key: string; label: string }[] = [
  { key: 'appetite_loss', label: 'Appetite loss' },
  { key: 'constipation', label: 'Constipation' },
  { key: 'cough', label: 'Cough' },
  { key: 'diarrhoea', label: 'Diarrhoea' },
  { key: 'breathlessness', label: 'Breathlessness' },
  { key: 'painful_urination', label: 'Painful urination' },
  { key: 'fatigue', label: 'Fatigue' },
  { key: 'hot_flushes', label: 'Hot flushes' },
  { key: 'nausea', label: 'Nausea' },
  { key: 'pain', label: 'Pain' },
  { key: 'neuropathy', label: 'Numbness or tingling' },
  { key: 'vomiting', label: 'Vomiting' },
];

const catalogueIndex = new Map(symptomCatalogue.map((s, i) => [s.key, i]));

export function severityOf(level: number): Severity {
  return severities[Math.min(4, Math.max(0, level))];
}

export function symptomLabel(key: string): string {
  const known = symptomCatalogue.find((s) => s.key === key);
  if (known) return known.label;
  const text = key.replace(/_/g, ' ').trim();
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function symptomKeyFromText(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '');
}

export interface CheckInData {
  scores: Record<string, number>;
  note: string;
}

// Only finite numbers count as scores, each rounded and held within 0 to 4.
export function readCheckIn(data: unknown): CheckInData {
  const d = data !== null && typeof data === 'object' && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
  const scores: Record<string, number> = {};
  const raw = d.scores;
  if (raw !== null && typeof raw === 'object' && !Array.isArray(raw)) {
    for (const [key, value] of Object.entries(raw as Record<string, unknown>)) {
      if (typeof value === 'number' && Number.isFinite(value))
        scores[key] = Math.min(4, Math.max(0, Math.round(value)));
    }
  }
  return { scores, note: typeof d.note === 'string' ? d.note : '' };
}

export function checkInSummary(data: unknown): string {
  const raised = Object.entries(readCheckIn(data).scores)
    .filter(([, level]) => level > 0)
    .sort((a, b) => b[1] - a[1]);
  if (raised.length === 0) return 'Nothing troubling reported';
  const shown = raised.slice(0, 3).map(([key, level]) => `${symptomLabel(key)} ${level}`);
  const more = raised.length > 3 ? `, +${raised.length - 3} more` : '';
  return shown.join(', ') + more;
}

export function lastCheckInText(lastDate: string | undefined, today: string): string {
  if (lastDate === undefined) return '';
  const d = daysBetween(lastDate, today);
  if (d === null) return '';
  if (d <= 0) return 'Last check-in: today';
  if (d === 1) return 'Last check-in: yesterday';
  if (d < 14) return `Last check-in: ${d} days ago`;
  return `Last check-in: ${Math.round(d / 7)} weeks ago`;
}

function catalogueFirst(others: (a: string, b: string) => number) {
  return (a: string, b: string): number => {
    const [ia, ib] = [catalogueIndex.get(a), catalogueIndex.get(b)];
    if (ia !== undefined && ib !== undefined) return ia - ib;
    if (ia !== undefined) return -1;
    if (ib !== undefined) return 1;
    return others(a, b);
  };
}

// The rows of the check-in form: the catalogue, the keys of earlier check-ins and those added.
export function formRows(earlierKeys: Iterable<string>, addedKeys: Iterable<string>): string[] {
  const keys = new Set<string>([...symptomCatalogue.map((s) => s.key), ...earlierKeys, ...addedKeys]);
  return [...keys].sort(catalogueFirst((a, b) => a.localeCompare(b)));
}

// The rows of the table over time: symptoms above 0 in at least one check-in.
export function tableRows(checkIns: readonly CheckInData[]): string[] {
  const keys = new Set<string>();
  for (const c of checkIns) for (const [key, level] of Object.entries(c.scores)) if (level > 0) keys.add(key);
  return [...keys].sort(catalogueFirst((a, b) => (a < b ? -1 : a > b ? 1 : 0)));
}

export function dayMonth(date: string): string {
  return `${date.slice(8, 10)}/${date.slice(5, 7)}`;
}
