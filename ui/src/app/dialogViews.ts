import type { ComponentType } from 'react';
import { loadedView } from '../components/loadedView';
import { afterStart } from '../shell';
import { deferredView } from './deferredView';

// The dialogs that the first screen does not show come as scripts of their own, loaded once the
// start is over (`preloadDialogs`), so that the page's first script is evaluated sooner and a
// practitioner's first click finds them in. A dialog mounted during the start waits for its end.
const dialog = <P extends object>(load: () => Promise<ComponentType<P>>) => loadedView(() => afterStart().then(load));

const settings = dialog(() => import('../settings/SettingsDialog').then((m) => m.SettingsDialog));
const cloudAccount = dialog(() => import('../cloud/CloudAccountPanel').then((m) => m.CloudAccountPanel));
const companyEditor = dialog(() => import('../vault/editors/CompanyEditorDialog').then((m) => m.CompanyEditorDialog));
const personEditor = dialog(() => import('../vault/editors/PersonEditorDialog').then((m) => m.PersonEditorDialog));
const linkedEpisodes = dialog(() =>
  import('../vault/editors/LinkedEpisodesDialog').then((m) => m.LinkedEpisodesDialog),
);
const addCorrespondence = dialog(() =>
  import('../vault/editors/AddCorrespondenceDialog').then((m) => m.AddCorrespondenceDialog),
);
const addMedicalHistory = dialog(() =>
  import('../vault/editors/AddMedicalHistoryDialog').then((m) => m.AddMedicalHistoryDialog),
);
const editCase = dialog(() => import('../vault/editors/EditCaseDialog').then((m) => m.EditCaseDialog));
const move = dialog(() => import('../vault/editors/MoveDialog').then((m) => m.MoveDialog));
const editEpisode = dialog(() => import('../vault/editors/EditEpisodeDialog').then((m) => m.EditEpisodeDialog));
const memoryReview = dialog(() => import('../vault/editors/MemoryReviewDialog').then((m) => m.MemoryReviewDialog));
const personOverview = dialog(() => import('../vault/overview/PersonOverviewModal').then((m) => m.PersonOverviewModal));
const libraryManager = dialog(() => import('../library/LibraryManagerDialog').then((m) => m.LibraryManagerDialog));
const askQuestion = dialog(() => import('../dossier/AskQuestionDialog').then((m) => m.AskQuestionDialog));
const calendar = dialog(() => import('../calendar/CalendarDialog').then((m) => m.CalendarDialog));
const timeTracking = dialog(() => import('../time/TimeTrackingDialog').then((m) => m.TimeTrackingDialog));
const healthJournal = dialog(() => import('../journal/HealthJournalDialog').then((m) => m.HealthJournalDialog));
const promptPreview = dialog(() => import('./PromptPreviewDialog').then((m) => m.PromptPreviewDialog));
const fullscreenReportEditor = dialog(() => import('./FullscreenReportEditor').then((m) => m.FullscreenReportEditor));
const newCompany = dialog(() => import('./NewCompanyPrompt').then((m) => m.NewCompanyPrompt));
const addTodo = dialog(() => import('./AddTodoDialog').then((m) => m.AddTodoDialog));
const addReferral = dialog(() => import('./AddReferralDialog').then((m) => m.AddReferralDialog));

const views = [
  settings,
  cloudAccount,
  companyEditor,
  personEditor,
  linkedEpisodes,
  addCorrespondence,
  addMedicalHistory,
  editCase,
  move,
  editEpisode,
  memoryReview,
  personOverview,
  libraryManager,
  askQuestion,
  calendar,
  timeTracking,
  healthJournal,
  promptPreview,
  fullscreenReportEditor,
  newCompany,
  addTodo,
  addReferral,
];

// Loads every dialog's code, once the start is over (at once where nothing holds it, as in tests).
export function preloadDialogs(): Promise<unknown> {
  return Promise.all(views.map((view) => view.preload()));
}

export const SettingsDialog = deferredView(settings);
export const CloudAccountPanel = deferredView(cloudAccount);
export const CompanyEditorDialog = deferredView(companyEditor);
export const PersonEditorDialog = deferredView(personEditor);
export const LinkedEpisodesDialog = deferredView(linkedEpisodes);
export const AddCorrespondenceDialog = deferredView(addCorrespondence);
export const AddMedicalHistoryDialog = deferredView(addMedicalHistory);
export const EditCaseDialog = deferredView(editCase);
export const MoveDialog = deferredView(move);
export const EditEpisodeDialog = deferredView(editEpisode);
export const MemoryReviewDialog = deferredView(memoryReview);
export const PersonOverviewModal = deferredView(personOverview);
export const LibraryManagerDialog = deferredView(libraryManager);
export const AskQuestionDialog = deferredView(askQuestion);
export const CalendarDialog = deferredView(calendar);
export const TimeTrackingDialog = deferredView(timeTracking);
export const HealthJournalDialog = deferredView(healthJournal);
export const PromptPreviewDialog = deferredView(promptPreview);
export const FullscreenReportEditor = deferredView(fullscreenReportEditor);
export const NewCompanyPrompt = deferredView(newCompany);
export const AddTodoDialog = deferredView(addTodo);
export const AddReferralDialog = deferredView(addReferral);
