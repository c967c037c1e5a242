export { LibraryManagerDialog } from './LibraryManagerDialog';
export type { LibraryManagerDialogProps } from './LibraryManagerDialog';
export { PipelineStepEditor } from './PipelineStepEditor';
export type { PipelineStepEditorProps } from './PipelineStepEditor';
export { CategoryRow } from './CategoryRow';
export { ProfessionTypeRow } from './ProfessionTypeRow';
export { libraryTabs } from './libraryTabs';
export type { LibraryTabId } from './libraryTabs';
export { domainIcons } from './domainIcons';
export type {
  HostedPromptEntry,
  LibraryImportResult,
  LibraryManagerActions,
  LibraryWorkingCopy,
  ModelProfileOption,
} from './libraryTypes';
