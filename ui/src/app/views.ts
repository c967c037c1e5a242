// The views of the other page folders that the page's panes and its dialog host mount.
export { VaultSidebarPane } from '../vault/tree/VaultSidebarPane';
export { CompanyEditorDialog } from '../vault/editors/CompanyEditorDialog';
export { SettingsDialog } from '../settings/SettingsDialog';
export { FilesView } from '../components';
export { AskQuestionDialog } from '../dossier/AskQuestionDialog';
export { EditEpisodeDialog } from '../vault/editors/EditEpisodeDialog';
export { MoveDialog } from '../vault/editors/MoveDialog';
export { EditCaseDialog } from '../vault/editors/EditCaseDialog';
export { AddMedicalHistoryDialog } from '../vault/editors/AddMedicalHistoryDialog';
export { AddCorrespondenceDialog } from '../vault/editors/AddCorrespondenceDialog';
export { LinkedEpisodesDialog } from '../vault/editors/LinkedEpisodesDialog';
export { PersonEditorDialog } from '../vault/editors/PersonEditorDialog';
export { ItemPicker } from '../vault/editors/ItemPicker';
export { CalendarDialog } from '../calendar';
export { TimeTrackingDialog } from '../time';
export { HealthJournalDialog } from '../journal';

export { PersonOverviewModal } from '../vault/overview/PersonOverviewModal';
