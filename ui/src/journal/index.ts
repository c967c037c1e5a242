// The health journal: its dialog, timeline, entry editor and the questions, symptoms and
// medications panels.
export { HealthJournalDialog } from './HealthJournalDialog';
export type { HealthJournalDialogProps } from './HealthJournalDialog';
export { JournalTimeline } from './JournalTimeline';
export { JournalEntryEditor } from './JournalEntryEditor';
export { JournalQuestionsPanel } from './JournalQuestionsPanel';
export { SymptomCheckInPanel } from './SymptomCheckInPanel';
export { MedicationsPanel } from './MedicationsPanel';
export { journalEntryKinds, kindOf } from './journalKinds';
export type { JournalEntryKind } from './journalKinds';
export { journalTabs } from './journalTabs';
export type { JournalTab, JournalTabId } from './journalTabs';
export type { JournalNotify, JournalNotifyKind, JournalTarget, PendingAttachment } from './journalTypes';
