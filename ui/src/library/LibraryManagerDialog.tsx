import type {
  HostedPromptEntry,
  LibraryImportResult,
  LibraryManagerActions,
  LibraryWorkingCopy,
  ModelProfileOption,
} from './libraryTypes';
import { LibraryManagerPanel } from './LibraryManagerPanel';

export interface LibraryManagerDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onSave: () => void;
  tempLibrary: LibraryWorkingCopy;
  setEditingSnippetId: (id: string | null) => void;
  setEditingTemplateId: (id: string | null) => void;
  setEditingPipelineId: (id: string | null) => void;
  modelProfileOptions: readonly ModelProfileOption[];
  actions: LibraryManagerActions;
  onUseServerPrompt?: (prompt: HostedPromptEntry) => void;
  activeServerPromptId: string | null;
  // The outcome of the last import, shown above the tabs.
  lastImportResult?: LibraryImportResult | null;
}

// The library manager. The shell mounts it only while it is open, so every opening starts on
// "Snippets" with empty searches and nothing expanded.
export function LibraryManagerDialog(props: LibraryManagerDialogProps) {
  if (!props.isOpen) return null;
  return <LibraryManagerPanel {...props} />;
}
