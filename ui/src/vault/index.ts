// The vault browser and the entity editors, mounted by the page's root.
export { VaultSidebar } from './VaultSidebar';
export type { VaultSidebarProps, VaultSidebarCallbacks, CurrentReportRef, NotifyKind } from './sidebarTypes';
export { specialtyKey, episodeKey, caseKey } from './treeKeys';
export { InProgressJobsList } from './InProgressJobsList';
export type { InProgressJobsListProps } from './InProgressJobsList';
export { reportDeadline, formatRemaining } from './inProgressDeadline';
export { DepartmentTreeEditor } from './DepartmentTreeEditor';
export type { DepartmentTreeEditorProps } from './DepartmentTreeEditor';
export {
  removeDepartmentAt,
  insertDepartmentAt,
  renameDepartmentAt,
  appendSubDepartment,
  moveDepartment,
} from './departmentTree';
export { CompanyEditorDialog } from './CompanyEditorDialog';
export type { CompanyEditorDialogProps } from './CompanyEditorDialog';
export { careTypeLabel } from './companyForm';
export type { ImportModel } from './importModel';
export { PersonEditorDialog } from './PersonEditorDialog';
export type { PersonEditorDialogProps } from './PersonEditorDialog';
export { TreatersEditor } from './TreatersEditor';
export type { TreatersEditorProps } from './TreatersEditor';
export { personDisplayName, sameCompanyName, renamedEpisodeForFirstSickDay, episodeReferenceLabel } from './names';
export { ItemPicker } from './ItemPicker';
export type { ItemPickerProps, PickerItem } from './ItemPicker';
export { LinkedEpisodesDialog } from './LinkedEpisodesDialog';
export type { LinkedEpisodesDialogProps } from './LinkedEpisodesDialog';
export { AddCorrespondenceDialog } from './AddCorrespondenceDialog';
export type { AddCorrespondenceDialogProps } from './AddCorrespondenceDialog';
export { AddMedicalHistoryDialog } from './AddMedicalHistoryDialog';
export type { AddMedicalHistoryDialogProps } from './AddMedicalHistoryDialog';
export { MoveDialog } from './MoveDialog';
export type { MoveDialogProps, MoveTarget, MoveChoice } from './MoveDialog';
export { EditEpisodeDialog } from './EditEpisodeDialog';
export type { EditEpisodeDialogProps, EpisodeTarget } from './EditEpisodeDialog';
export { EditCaseDialog } from './EditCaseDialog';
export type { EditCaseDialogProps } from './EditCaseDialog';
export { PersonOverview } from './PersonOverview';
export type { PersonOverviewProps, ExtractWorkCapacityRequest } from './PersonOverview';
export { PersonOverviewModal } from './PersonOverviewModal';
export type { PersonOverviewModalProps, PersonOverviewTarget } from './PersonOverviewModal';
export { MemoryEditor } from './MemoryEditor';
export type { MemoryEditorProps } from './MemoryEditor';
export { MemoryReviewDialog } from './MemoryReviewDialog';
export type { MemoryReviewDialogProps } from './MemoryReviewDialog';
export { PoortwachterBar } from './PoortwachterBar';
export { WorkResumptionBars } from './WorkResumptionBars';
export { NodeActionMenu } from './NodeActionMenu';
export type { NodeActionMenuProps, NodeType } from './NodeActionMenu';
export { DropdownMenu } from './DropdownMenu';
export type { DropdownMenuItem, DropdownMenuProps } from './DropdownMenu';
