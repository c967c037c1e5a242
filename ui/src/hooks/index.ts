// The page's data hooks: settings, library, vault index, report generation, dossier questions
// and pipelines, the cloud account and updater, recording and transcription, person data, the
// person overview and the patient memory. The plain modules these hooks build on live in
// foundation/; they are named here too so that a view finds an operation beside its hook.

export * from './useSettings';
export * from '../foundation/settingsDocument';
export * from './useLibrary';
export * from '../foundation/libraryValues';
export * from './useVaultIndex';
export * from '../foundation/vaultSearch';
export * from './useReportGeneration';
export * from './useConsultationForm';
export * from '../foundation/reportNaming';
export * from '../foundation/reportPrompts';
export * from '../foundation/sessionDocuments';
export * from './useDossierQa';
export * from '../foundation/dossierPrompt';
export * from '../foundation/dossierNames';
export * from './usePipelineRunner';
export * from '../foundation/pipelineRun';
export * from '../foundation/markdownSections';
export * from './useCloudAccount';
export * from './useUpdater';
export * from './useMicRecorder';
export * from './useInterruptedRecordings';
export * from '../foundation/recordingFormat';
export * from './usePdfOcr';
export * from './useTranscriptionSummary';
export * from './useSelectionAiActions';
export type { AnchorRect, SelectionAction, SelectionActionHandler } from '../foundation/selectionActionTooltip';
export * from './useAudioFileTranscription';
export * from '../foundation/meetingTranscript';
export * from './useAppointments';
export * from './useTimeEntries';
export * from './useTrackingJournal';
export * from './useEpisodeReferences';
export * from './usePersonOverview';
export * from '../foundation/personOverviewData';
export * from '../foundation/personOverviewBuild';
export * from '../foundation/personOverviewSnapshot';
export * from './useToasts';
export * from './useConfirm';
export * from '../foundation/patientMemory';
export * from './usePatientMemory';
export * from './useBackendEvent';
export * from './useLatest';
export * from './useResetOn';
export * from './useCommandAnswer';
export { vaultPathArg } from '../foundation/vaultPathArg';

// The names other parts of the page know these operations by.
export {
  saveOverviewAsFile as exportPersonOverviewHtml,
  printOverview as printPersonOverview,
} from '../foundation/personOverviewSnapshot';
export {
  getPatientMemory as loadPatientMemory,
  getMemoryProposal as loadMemoryProposal,
} from '../foundation/patientMemory';
export {
  fillStepPlaceholders as fillPipelinePlaceholders,
  fillStepPlaceholders as fillPipelineVariables,
} from '../foundation/markdownSections';
export * from './usePersonEntry';
