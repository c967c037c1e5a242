// The kinds of journal entry: label, icon, colour, whether the timeline offers them, and the
// summary line shown under an entry's title.
import {
  Activity,
  BedDouble,
  CalendarDays,
  CircleQuestionMark,
  FileText,
  FlaskConical,
  Phone,
  Pill,
  ScanLine,
  StickyNote,
  Thermometer,
  type LucideIcon,
} from 'lucide-react';
import { medicationSummary } from './medications';
import { questionSummary } from './questions';
import { checkInSummary } from './symptoms';

export interface JournalEntryKind {
  id: string;
  label: string;
  icon: LucideIcon;
  chipClass: string;
  manuallyAddable: boolean;
  summary: ((data: unknown) => string) | null;
}

const colours = {
  blue: 'bg-blue-100 text-blue-700',
  violet: 'bg-violet-100 text-violet-700',
  teal: 'bg-teal-100 text-teal-700',
  amber: 'bg-amber-100 text-amber-700',
  rose: 'bg-rose-100 text-rose-700',
  slate: 'bg-slate-100 text-slate-700',
  indigo: 'bg-indigo-100 text-indigo-700',
  emerald: 'bg-emerald-100 text-emerald-700',
  sky: 'bg-sky-100 text-sky-700',
} as const;

export const journalEntryKinds: readonly JournalEntryKind[] = [
  {
    id: 'appointment',
    label: 'Appointment',
    icon: CalendarDays,
    chipClass: colours.blue,
    manuallyAddable: true,
    summary: null,
  },
  {
    id: 'scan',
    label: 'Scan / imaging',
    icon: ScanLine,
    chipClass: colours.violet,
    manuallyAddable: true,
    summary: null,
  },
  {
    id: 'result',
    label: 'Test result',
    icon: FlaskConical,
    chipClass: colours.teal,
    manuallyAddable: true,
    summary: null,
  },
  {
    id: 'treatment',
    label: 'Treatment',
    icon: Activity,
    chipClass: colours.amber,
    manuallyAddable: true,
    summary: null,
  },
  {
    id: 'admission',
    label: 'Hospital stay',
    icon: BedDouble,
    chipClass: colours.rose,
    manuallyAddable: true,
    summary: null,
  },
  { id: 'call', label: 'Call / message', icon: Phone, chipClass: colours.slate, manuallyAddable: true, summary: null },
  { id: 'note', label: 'Note', icon: StickyNote, chipClass: colours.slate, manuallyAddable: true, summary: null },
  {
    id: 'question',
    label: 'Question',
    icon: CircleQuestionMark,
    chipClass: colours.indigo,
    manuallyAddable: false,
    summary: questionSummary,
  },
  {
    id: 'symptoms',
    label: 'Symptom check-in',
    icon: Thermometer,
    chipClass: colours.emerald,
    manuallyAddable: false,
    summary: checkInSummary,
  },
  {
    id: 'medication',
    label: 'Medication change',
    icon: Pill,
    chipClass: colours.sky,
    manuallyAddable: false,
    summary: (data) => medicationSummary(data) || '',
  },
];

export const timelineKinds = journalEntryKinds.filter((k) => k.manuallyAddable);

// A kind the page does not know is shown plainly, with its raw id as the label.
export function kindOf(id: string): JournalEntryKind {
  return (
    journalEntryKinds.find((k) => k.id === id) ?? {
      id,
      label: id,
      icon: FileText,
      chipClass: colours.slate,
      manuallyAddable: false,
      summary: null,
    }
  );
}
