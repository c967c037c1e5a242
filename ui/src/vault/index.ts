// The vault browser and the entity editors, mounted by the page's root.
export { VaultSidebar } from './tree/VaultSidebar';
export type { VaultSidebarProps, VaultSidebarCallbacks, CurrentReportRef, NotifyKind } from './tree/sidebarTypes';
export { specialtyKey, episodeKey, caseKey } from './tree/treeKeys';
export { InProgressJobsList } from './tree/InProgressJobsList';
export type { InProgressJobsListProps } from './tree/InProgressJobsList';
export { reportDeadline, formatRemaining } from './tree/inProgressDeadline';
export { DepartmentTreeEditor } from './editors/DepartmentTreeEditor';
export type { DepartmentTreeEditorProps } from './editors/DepartmentTreeEditor';
export {
  removeDepartmentAt,
  insertDepartmentAt,
  renameDepartmentAt,
  appendSubDepartment,
  moveDepartment,
} from './editors/departmentTree';
export { CompanyEditorDialog } from './editors/CompanyEditorDialog';
export type { CompanyEditorDialogProps } from './editors/CompanyEditorDialog';
export { careTypeLabel } from './editors/companyForm';
export type { ImportModel } from './editors/importModel';
export { PersonEditorDialog } from './editors/PersonEditorDialog';
export type { PersonEditorDialogProps } from './editors/PersonEditorDialog';
export { TreatersEditor } from './editors/TreatersEditor';
export type { TreatersEditorProps } from './editors/TreatersEditor';
export { personDisplayName, sameCompanyName, renamedEpisodeForFirstSickDay, episodeReferenceLabel } from './names';
export { ItemPicker } from './editors/ItemPicker';
export type { ItemPickerProps, PickerItem } from './editors/ItemPicker';
export { LinkedEpisodesDialog } from './editors/LinkedEpisodesDialog';
export type { LinkedEpisodesDialogProps } from './editors/LinkedEpisodesDialog';
export { AddCorrespondenceDialog } from './editors/AddCorrespondenceDialog';
export type { AddCorrespondenceDialogProps } from './editors/AddCorrespondenceDialog';
export { AddMedicalHistoryDialog } from './editors/AddMedicalHistoryDialog';
export type { AddMedicalHistoryDialogProps } from './editors/AddMedicalHistoryDialog';
export { MoveDialog } from './editors/MoveDialog';
export type { MoveDialogProps, MoveTarget, MoveChoice } from './editors/MoveDialog';
export { EditEpisodeDialog } from './editors/EditEpisodeDialog';
export type { EditEpisodeDialogProps, EpisodeTarget } from './editors/EditEpisodeDialog';
export { EditCaseDialog } from './editors/EditCaseDialog';
export type { EditCaseDialogProps } from './editors/EditCaseDialog';
export { PersonOverview } from './overview/PersonOverview';
export type { PersonOverviewProps, ExtractWorkCapacityRequest } from './overview/PersonOverview';
export { PersonOverviewModal } from './overview/PersonOverviewModal';
export type { PersonOverviewModalProps, PersonOverviewTarget } from './overview/PersonOverviewModal';
export { MemoryEditor } from './editors/MemoryEditor';
export type { MemoryEditorProps } from './editors/MemoryEditor';
export { MemoryReviewDialog } from './editors/MemoryReviewDialog';
export type { MemoryReviewDialogProps } from './editors/MemoryReviewDialog';
export { PoortwachterBar } from './overview/PoortwachterBar';
export { WorkResumptionBars } from './overview/WorkResumptionBars';
export { NodeActionMenu } from './tree/NodeActionMenu';
export type { NodeActionMenuProps, NodeType } from './tree/NodeActionMenu';
export { DropdownMenu } from './tree/DropdownMenu';
export type { DropdownMenuItem, DropdownMenuProps } from './tree/DropdownMenu';
