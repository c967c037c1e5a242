import type { SettingsDialogValues } from '../settings/SettingsDialog';

// State shapes owned by the application root and the consultation workflow.

// One block of a composed prompt: it points at a library template or snippet by id; the text is
// looked up when the prompt is built, so a deleted item simply contributes nothing.
export interface ComposerBlock {
  id: string;
  sourceType: 'template' | 'snippet';
  sourceId: string;
}

export type PromptMode = 'template' | 'composer';

export type SaveState = 'idle' | 'saving' | 'saved';

// What the main area shows.
export type MainView =
  | { type: 'consultation' }
  | { type: 'episode_files'; patient: string; specialty: string; episode: string; consultation: string }
  | { type: 'specialty'; patient: string; specialty: string };

// The episode the form was last filled from.
export interface SelectedEpisode {
  patient: string;
  episode: string;
  specialty: string;
}

// The pending question whether to send text that still holds real names.
export interface ConsentRequest {
  leaks: string[];
  resolve: (send: boolean) => void;
}

// A library item as the pickers of this folder read it.
export interface PickableItem {
  id: string;
  name: string;
  categories?: string[];
  starred?: boolean;
}

export interface PipelineLike extends PickableItem {
  steps: unknown[];
}

export interface ContentItem extends PickableItem {
  content: string;
}

export type GenerationStatus = 'idle' | 'sending' | 'receiving' | 'done';

// The fields of a person target shared by many dialogs (kept with the dialogs' targets).
export type { EpisodeTarget } from './dialogs/pageDialog';

// The report generation states of a vault report.
export type ReportStatus = 'generating' | 'failed' | 'ready_for_review';

// The vault file open in the report panel.
export interface OpenReport {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  status?: ReportStatus | string | null;
}

export type NotifyKind = 'success' | 'info' | 'warning' | 'error';
export type Notify = (message: string, kind: NotifyKind) => void;

// The settings the settings dialog edits and saves.
export type SettingsForModal = SettingsDialogValues;
