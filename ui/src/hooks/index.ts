// The page's data hooks: settings, library, vault index, report generation, dossier questions
// and pipelines, the cloud account and updater, recording and transcription, person data, the
// person overview and the patient memory.

export * from './useSettings';
export * from './settingsDocument';
export * from './useLibrary';
export * from './libraryValues';
export * from './useVaultIndex';
export * from './vaultSearch';
export * from './useReportGeneration';
export * from './useConsultationForm';
export * from './reportNaming';
export * from './reportPrompts';
export * from './sessionDocuments';
export * from './useDossierQa';
export * from './dossierPrompt';
export * from './dossierNames';
export * from './usePipelineRunner';
export * from './pipelineRun';
export * from './markdownSections';
export * from './useCloudAccount';
export * from './useUpdater';
export * from './useMicRecorder';
export * from './recordingFormat';
export * from './usePdfOcr';
export * from './useTranscriptionSummary';
export * from './useSelectionAiActions';
export * from './selectionActionTooltip';
export * from './useAudioFileTranscription';
export * from './meetingTranscript';
export * from './useAppointments';
export * from './useTimeEntries';
export * from './useTrackingJournal';
export * from './useEpisodeReferences';
export * from './usePersonOverview';
export * from './personOverviewData';
export * from './personOverviewBuild';
export * from './personOverviewSnapshot';
export * from './useToasts';
export * from './useConfirm';
export * from './patientMemory';
export * from './usePatientMemory';
export * from './useBackendEvent';
export { vaultPathArg } from './vaultPathArg';

// The names other parts of the page know these operations by.
export {
  saveOverviewAsFile as exportPersonOverviewHtml,
  printOverview as printPersonOverview,
} from './personOverviewSnapshot';
export { getPatientMemory as loadPatientMemory, getMemoryProposal as loadMemoryProposal } from './patientMemory';
export { selectionActionTooltip as selectionActionExtension } from './selectionActionTooltip';
export {
  fillStepPlaceholders as fillPipelinePlaceholders,
  fillStepPlaceholders as fillPipelineVariables,
} from './markdownSections';
