export { SettingsDialog } from './SettingsDialog';
export type { SettingsDialogProps, SettingsDialogValues } from './SettingsDialog';
export { BulkTodoReview } from './BulkTodoReview';
export type { BulkTodoReviewProps } from './BulkTodoReview';
export type { UpdateCheckStatus } from './UpdatesSection';
export { providerLabel, providerLabels, profileSummary } from './profileRules';
export { applySettingsImport, checkSettingsFile, parseSettingsFile } from './settingsImport';
export { randomId } from './randomId';
