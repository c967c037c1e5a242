import type { ReactNode } from 'react';
import type { LlmSettings, PrivacyMode } from '../foundation/types';
import { SettingsDialogPanel } from './SettingsDialogPanel';
import type { UpdateCheckStatus } from './UpdatesSection';

// The seven values the dialog edits and hands to `onSave`.
export interface SettingsDialogValues {
  llm: LlmSettings;
  transcriptionProvider: string;
  transcriptionModel: string;
  transcriptionMaxFileSize: number;
  useCaseMemory: boolean;
  privacyMode: PrivacyMode;
  vaultPath: string;
}

export interface SettingsDialogProps {
  isOpen: boolean;
  onClose: () => void;
  settings: SettingsDialogValues;
  onSave: (values: SettingsDialogValues) => void | Promise<void>;
  onOpenLibrary: () => void;
  appVersion: string | null | undefined;
  updateCheckStatus: UpdateCheckStatus;
  updateCheckError: string | null | undefined;
  updateLastCheckedAt: string | null | undefined;
  updateAvailable: boolean;
  updateVersion: string | null | undefined;
  updating: boolean;
  onCheckForUpdate: () => void;
  onInstallUpdate: () => void;
  // The cloud account panel shown on the cloud tab, composed by the app.
  cloudPanel: ReactNode;
}

// The settings modal. Its working copy is taken from `settings` each time it opens, because the
// panel is mounted afresh at every opening.
export function SettingsDialog(props: SettingsDialogProps) {
  if (!props.isOpen) return null;
  return <SettingsDialogPanel {...props} />;
}
