// The four tabs of the health journal, in order, with the kinds of entry each keeps.
import type { ComponentType } from 'react';
import { CalendarDays, CircleQuestionMark, Pill, Thermometer, type LucideIcon } from 'lucide-react';
import { JournalQuestionsPanel } from './JournalQuestionsPanel';
import { MedicationsPanel } from './MedicationsPanel';
import { SymptomCheckInPanel } from './SymptomCheckInPanel';
import { timelineKinds } from './journalKinds';
import type { JournalPanelProps } from './journalTypes';

export type JournalTabId = 'events' | 'questions' | 'symptoms' | 'medications';

export interface JournalTab {
  id: JournalTabId;
  label: string;
  icon: LucideIcon;
  kinds: readonly string[];
  // The timeline tab is drawn by the dialog itself (with its entry editor).
  Panel: ComponentType<JournalPanelProps> | null;
}

export const journalTabs: readonly JournalTab[] = [
  { id: 'events', label: 'Timeline', icon: CalendarDays, kinds: timelineKinds.map((k) => k.id), Panel: null },
  { id: 'questions', label: 'Questions', icon: CircleQuestionMark, kinds: ['question'], Panel: JournalQuestionsPanel },
  { id: 'symptoms', label: 'Symptoms', icon: Thermometer, kinds: ['symptoms'], Panel: SymptomCheckInPanel },
  { id: 'medications', label: 'Medications', icon: Pill, kinds: ['medication'], Panel: MedicationsPanel },
];
