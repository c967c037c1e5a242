// The views of the other page folders that the root and the main layout mount.
export { VaultSidebarPane } from '../vault/VaultSidebarPane';
export { CompanyEditorDialog } from '../vault/CompanyEditorDialog';
export { SettingsDialog } from '../settings/SettingsDialog';
export { FilesView } from '../components';
export { AskQuestionDialog } from '../dossier/AskQuestionDialog';
export { EditEpisodeDialog } from '../vault/EditEpisodeDialog';
export { MoveDialog } from '../vault/MoveDialog';
export { EditCaseDialog } from '../vault/EditCaseDialog';
export { AddMedicalHistoryDialog } from '../vault/AddMedicalHistoryDialog';
export { AddCorrespondenceDialog } from '../vault/AddCorrespondenceDialog';
export { LinkedEpisodesDialog } from '../vault/LinkedEpisodesDialog';
export { PersonEditorDialog } from '../vault/PersonEditorDialog';
export { ItemPicker } from '../vault/ItemPicker';
export { CalendarDialog } from '../calendar';
export { TimeTrackingDialog } from '../time';
export { HealthJournalDialog } from '../journal';

export { PersonOverviewModal } from '../vault/PersonOverviewModal';
