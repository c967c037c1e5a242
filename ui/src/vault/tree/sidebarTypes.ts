import type { VaultIndex } from '../../commands';
import type { KeySet } from '../../foundation/searchExpansion';

export type NotifyKind = 'success' | 'error' | 'info' | 'warning';

export interface CurrentReportRef {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
}

// Every action of a sidebar node, handed to the page's root with the node's identifiers.
export interface VaultSidebarCallbacks {
  onRefresh?: () => void;
  onCreatePerson?: () => void;
  onOpenCompanyDetail?: (company: string) => void;
  onOpenPersonDetail?: (person: string) => void;
  onOpenPersonOverview?: (person: string) => void;
  onFillFormFromPerson?: (person: string) => void;
  onDeletePerson?: (person: string) => void;
  onAskQuestionPerson?: (person: string) => void;
  onAddSpecialty?: (person: string) => void;
  onCreateCase?: (person: string) => void;
  onOpenTodoFile?: (person: string) => void;
  onAskQuestionCase?: (person: string, caseId: string) => void;
  onEditCase?: (person: string, caseId: string) => void;
  onDeleteCase?: (person: string, caseId: string) => void;
  onSelectSpecialty?: (person: string, specialty: string) => void;
  onNewEpisode?: (person: string, specialty: string) => void;
  onAskQuestionSpecialty?: (person: string, specialty: string) => void;
  // An episode click: the episode name without its "Episode_" or "Preventief_" prefix comes last.
  onSelectEpisode?: (
    person: string,
    episode: string,
    specialty: string,
    preventative: boolean,
    episodeName: string,
  ) => void;
  onEditEpisode?: (person: string, episode: string, specialty: string) => void;
  onDeleteEpisode?: (person: string, episode: string, specialty: string) => void;
  onAskQuestionEpisode?: (person: string, episode: string, specialty: string) => void;
  onCloseEpisode?: (person: string, episode: string, specialty: string) => void;
  onReopenEpisode?: (person: string, episode: string, specialty: string) => void;
  onFillFormFromEpisode?: (person: string, episode: string, specialty: string) => void;
  onLinkEpisodeToCase?: (person: string, specialty: string, episode: string) => void;
  onAddCorrespondence?: (person: string, specialty: string, episode: string) => void;
  onAddMedicalHistory?: (person: string, specialty: string, episode: string) => void;
  onManageReferences?: (person: string, specialty: string, episode: string) => void;
  onNewConsultation?: (person: string, specialty: string, episode: string) => void;
  onMoveEpisode?: (person: string, specialty: string, episode: string) => void;
  onSelectConsultation?: (person: string, specialty: string, episode: string, consultation: string) => void;
  onLoadReport?: (person: string, episode: string, file: string, specialty: string) => void;
  onRenameReport?: (person: string, episode: string, file: string, specialty: string) => void;
  onDeleteReport?: (person: string, episode: string, file: string, specialty: string) => void | Promise<unknown>;
  onAskQuestionReport?: (person: string, episode: string, file: string, specialty: string) => void;
  onMoveReport?: (person: string, specialty: string, episode: string, file: string) => void;
  onTranscribeRecording?: (person: string, specialty: string, episode: string, file: string) => void;
  onRevealRecording?: (person: string, specialty: string, episode: string, file: string) => void;
  onAskQuestionCompany?: (company: string) => void;
  onAskQuestionDepartment?: (company: string, department: string) => void;
  onSelectMemoryProposal?: (person: string) => void;
  onCollapseAll?: () => void;
  onTogglePerson: (key: string) => void;
  onToggleSpecialty: (key: string) => void;
  onToggleEpisode: (key: string) => void;
  onToggleCase: (key: string) => void;
  onSelectVaultFolder?: () => void;
  onNotify?: (text: string, kind: NotifyKind) => void;
  // Asks for the whole entries of open persons shown whose episodes' items are not listed yet.
  onShowPersons?: (persons: string[]) => void;
}

export interface VaultSidebarProps extends VaultSidebarCallbacks {
  // The index as the vault index hook filtered it by the search text.
  vaultIndex: VaultIndex;
  vaultPath: string;
  searchQuery: string;
  // The search text the given index was narrowed by, when the list lags behind the box.
  shownQuery?: string;
  onSearchChange: (text: string) => void;
  expandedPersons: KeySet;
  expandedSpecialties: KeySet;
  expandedEpisodes: ReadonlySet<string>;
  expandedCases: ReadonlySet<string>;
  // While the index is still being read the list says so instead of calling the vault empty;
  // while the counts are, a to-do or referral filter says so instead of finding no one.
  loading?: boolean;
  countsLoading?: boolean;
  // False while the rows shown are the cached index of the vault's last read, before its fresh
  // read has answered (or when it failed): the reports in progress, a walk over every report,
  // are read after it.
  indexFresh?: boolean;
  // Why the latest read of the vault failed; the rows shown are then not current.
  indexError?: string | null;
  // The whole entries (with the episodes' file names) read so far, by person folder; the index
  // may hold only the number of an episode's items.
  personEntries?: Readonly<VaultIndex>;
  personTodoCounts?: Readonly<Record<string, number>>;
  personReferralCounts?: Readonly<Record<string, number>>;
  currentReport?: CurrentReportRef | null;
  // Provider keys sent with a retry of a failed background generation.
  llmApiKeys?: Record<string, string> | null;
}
