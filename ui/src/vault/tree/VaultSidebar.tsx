import { useCallback, useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { useLatest } from '../../hooks/useLatest';
import { Building2, ChevronsDownUp, Filter, Plus, RefreshCw, Search, Users, X } from 'lucide-react';
import {
  cancelBackgroundReportGeneration,
  getAllCompanies,
  getInProgressReports,
  listMemoryProposals,
  resolveVaultPath,
  retryBackgroundReportGeneration,
  type CompanyMetadata,
  type InProgressReport,
  type MemoryProposalItem,
} from '../../commands';
import { Button, IconButton } from '../../components';
import { cn } from '../../foundation/cn';
import { editionConfig } from '../../foundation/edition';
import { hasNoEntries } from '../../foundation/emptyIndex';
import { errorText } from '../../foundation/errors';
import { serialRefresh } from '../../foundation/serialRefresh';
import { opener, path } from '../../shell';
import { CaseTreeNode } from './CaseTreeNode';
import { CompanyGroupList, type CompanySection } from './CompanyGroupList';
import { ConsultationTreeItem } from './ConsultationTreeItem';
import { EpisodeTreeNode } from './EpisodeTreeNode';
import { InProgressJobsList } from './InProgressJobsList';
import { IndexNotCurrentNotice } from './IndexNotCurrentNotice';
import { MemoryToReviewList } from './MemoryToReviewList';
import { episodeSelection } from '../names';
import { PeopleTree } from './PeopleTree';
import { PersonTreeNode } from './PersonTreeNode';
import { PrivateSessionsHeader } from './PrivateSessionsHeader';
import { RecordingTreeItem } from './RecordingTreeItem';
import { RowIconSheet } from './RowIconSheet';
import { ReportTreeItem } from './ReportTreeItem';
import { SCROLL_AREA } from './scrollArea';
import { SidebarEmptyState } from './SidebarEmptyState';
import {
  buildSidebarRows,
  shownOpenEpisodes,
  visiblePersons,
  type PersonFilter,
  type RowWithDepth,
} from './sidebarRows';
import type { VaultSidebarProps } from './sidebarTypes';
import { SpecialtyTreeNode } from './SpecialtyTreeNode';
import { TodoTreeItem } from './TodoTreeItem';
import { ROW_HEIGHT } from './TreeRow';
import { useBackendEvent } from '../../hooks/useBackendEvent';
import { anyOpen } from '../../foundation/searchExpansion';
import { useEpisodeReportsMetadata, type OpenEpisode } from './useEpisodeReportsMetadata';

type Tab = 'people' | 'companies';

const FILTER_TITLES: Record<PersonFilter, string> = {
  off: 'Filter: people with open todos (click again for referrals)',
  todos: 'Showing people with open todos — click for referrals',
  referrals: 'Showing people with open referrals — click to show all',
};
const NEXT_FILTER: Record<PersonFilter, PersonFilter> = { off: 'todos', todos: 'referrals', referrals: 'off' };
const NO_COUNTS: Readonly<Record<string, number>> = {};
const NO_REPORTS: InProgressReport[] = [];

// The "Vuvod Index" panel: persons and their records, or the organisations of the register,
// with the reports in progress and the memory updates waiting for review.
export function VaultSidebar(props: VaultSidebarProps) {
  const {
    vaultIndex,
    vaultPath,
    searchQuery,
    shownQuery = searchQuery,
    onSearchChange,
    currentReport,
    personTodoCounts = NO_COUNTS,
    personReferralCounts = NO_COUNTS,
    personEntries,
  } = props;
  const [tab, setTab] = useState<Tab>('people');
  const [openSections, setOpenSections] = useState<ReadonlySet<CompanySection>>(
    () => new Set(['client', 'arbodienst', 'referral']),
  );
  const [filter, setFilter] = useState<PersonFilter>('off');
  const [privateOpen, setPrivateOpen] = useState(true);
  const [companies, setCompanies] = useState<CompanyMetadata[]>([]);
  // The reports in progress with the vault they were read from: only the current vault's are
  // shown (and acted on), and an answer for a vault left meanwhile is dropped.
  const [inProgressRead, setInProgressRead] = useState<{ vault: string | null; items: InProgressReport[] }>(() => ({
    vault: vaultPath || null,
    items: NO_REPORTS,
  }));
  const [proposals, setProposals] = useState<MemoryProposalItem[]>([]);
  const vp = vaultPath || null;
  const vpRef = useLatest(vp);
  const propsRef = useLatest(props);
  const inProgress = inProgressRead.vault === vp ? inProgressRead.items : NO_REPORTS;

  // The list is a walk of the whole vault: one at a time, however many generation events come
  // meanwhile (a restart announces every interrupted report).
  const readInProgress = useMemo(
    () =>
      serialRefresh(async () => {
        const settle = (items: InProgressReport[]) =>
          setInProgressRead((was) => (vpRef.current === vp ? { vault: vp, items } : was));
        await getInProgressReports({ vaultPath: vp }).then(settle, () => settle(NO_REPORTS));
      }),
    [vp, vpRef],
  );
  const loadInProgress = useCallback(() => void readInProgress(), [readInProgress]);
  const loadProposals = useCallback(() => {
    listMemoryProposals({ vaultPath: vp }).then(setProposals, () => setProposals([]));
  }, [vp]);
  const loadCompanies = useCallback(() => {
    getAllCompanies({ vaultPath: vp }).then(setCompanies, () => setCompanies([]));
  }, [vp]);

  // The reports in progress are found by reading every report: at start that waits for the fresh
  // read of the index, which it would slow down; a vault whose index cannot be read is not
  // walked for them.
  const indexFresh = props.indexFresh ?? true;
  useEffect(() => {
    if (indexFresh) loadInProgress();
  }, [indexFresh, loadInProgress]);
  useEffect(() => {
    loadProposals();
  }, [loadProposals]);
  // The organisations are read again with every new vault index (the root refreshes it after a
  // company is created, renamed or removed) while their tab is shown.
  useEffect(() => {
    if (tab === 'companies') loadCompanies();
  }, [tab, loadCompanies, vaultIndex]);

  // The index itself is reloaded by its owner on this event; the sidebar reloads what it holds.
  useBackendEvent('report-generation-updated', () => loadInProgress());
  useBackendEvent('memory-proposal-updated', () => loadProposals());

  const persons = useMemo(
    () => visiblePersons(vaultIndex, { filter, todoCounts: personTodoCounts, referralCounts: personReferralCounts }),
    [vaultIndex, filter, personTodoCounts, personReferralCounts],
  );
  const rowOptions = useMemo(
    () => ({
      expanded: {
        persons: props.expandedPersons,
        specialties: props.expandedSpecialties,
        episodes: props.expandedEpisodes,
        cases: props.expandedCases,
      },
      filter,
      todoCounts: personTodoCounts,
      referralCounts: personReferralCounts,
      privateOpen,
      wholeEntries: personEntries,
    }),
    [
      personEntries,
      props.expandedPersons,
      props.expandedSpecialties,
      props.expandedEpisodes,
      props.expandedCases,
      filter,
      personTodoCounts,
      personReferralCounts,
      privateOpen,
    ],
  );
  const rows = useMemo(() => buildSidebarRows(vaultIndex, persons, rowOptions), [vaultIndex, persons, rowOptions]);
  const openEpisodes = useMemo<OpenEpisode[]>(
    () => shownOpenEpisodes(vaultIndex, props.expandedEpisodes, rowOptions),
    [vaultIndex, props.expandedEpisodes, rowOptions],
  );
  const metadata = useEpisodeReportsMetadata(openEpisodes, vaultPath);

  // The in-progress box draws again only when its items change: its actions are kept across renders.
  const retry = useCallback(
    (item: InProgressReport) => {
      retryBackgroundReportGeneration({
        patient: item.patient,
        episode: item.episode,
        specialty: item.specialty,
        filename: item.filename,
        vaultPath: vp,
        credentials: propsRef.current.llmApiKeys ?? null,
      }).then(
        () => loadInProgress(),
        (e: unknown) => propsRef.current.onNotify?.(`Retry failed: ${errorText(e)}`, 'error'),
      );
    },
    [vp, propsRef, loadInProgress],
  );
  const stop = useCallback(
    (item: InProgressReport) => {
      cancelBackgroundReportGeneration({
        patient: item.patient,
        episode: item.episode,
        specialty: item.specialty,
        filename: item.filename,
        vaultPath: vp,
      }).then(
        () => loadInProgress(),
        () => {},
      );
    },
    [vp, loadInProgress],
  );
  const removeItem = useCallback(
    (item: InProgressReport) => {
      void (async () => {
        try {
          await propsRef.current.onDeleteReport?.(item.patient, item.episode, item.filename, item.specialty);
        } finally {
          loadInProgress();
        }
      })();
    },
    [loadInProgress, propsRef],
  );
  const openItem = useCallback(
    (i: InProgressReport) => propsRef.current.onLoadReport?.(i.patient, i.episode, i.filename, i.specialty),
    [propsRef],
  );
  // Opens the episode's folder with the system, on the default vault too; failures are ignored.
  const goToFolder = useCallback(
    (person: string, specialty: string, episode: string) => {
      resolveVaultPath({ vaultPath: vp })
        .then((root) => path.join(root, person, specialty, episode))
        .then((folder) => opener.openPath(folder))
        .catch(() => {});
    },
    [vp],
  );

  // The first frame that shows the vault (its rows or its empty state, not "Loading…") is marked
  // on the page's timeline, for the start-up benchmarks: asked for as the rows are committed, so
  // the frame that first paints them is the one marked.
  const loaded = !props.loading;
  useLayoutEffect(() => {
    if (!loaded || performance.getEntriesByName('vault-sidebar-shown').length > 0) return;
    const frame = requestAnimationFrame(() => setTimeout(() => performance.mark('vault-sidebar-shown'), 0));
    return () => cancelAnimationFrame(frame);
  }, [loaded]);

  const anyExpanded = anyOpen(props.expandedPersons);
  const indexEmpty = hasNoEntries(vaultIndex);
  // A vault that could not be read and of which nothing earlier is in hand.
  const unreadEmpty = indexEmpty && Boolean(props.indexError) && filter === 'off' && !shownQuery.trim();

  // Rows draw again only when what they show changes; their actions reach the latest props.
  const renderRow = useCallback(
    (row: RowWithDepth) => {
      const cr = currentReport ?? null;
      switch (row.kind) {
        case 'private-header':
          return <PrivateSessionsHeader count={row.count} open={row.open} onToggle={() => setPrivateOpen((o) => !o)} />;
        case 'person': {
          const p = row.person;
          return (
            <PersonTreeNode
              person={p}
              entry={row.entry}
              depth={row.depth}
              expanded={row.expanded}
              highlighted={cr?.patient === p}
              todoCount={personTodoCounts[p] ?? 0}
              referralCount={personReferralCounts[p] ?? 0}
              onToggle={() => propsRef.current.onTogglePerson(p)}
              onOpenOverview={
                propsRef.current.onOpenPersonOverview && (() => propsRef.current.onOpenPersonOverview?.(p))
              }
              onFillForm={propsRef.current.onFillFormFromPerson && (() => propsRef.current.onFillFormFromPerson?.(p))}
              onEdit={propsRef.current.onOpenPersonDetail && (() => propsRef.current.onOpenPersonDetail?.(p))}
              onAskQuestion={propsRef.current.onAskQuestionPerson && (() => propsRef.current.onAskQuestionPerson?.(p))}
              onAddSpecialty={propsRef.current.onAddSpecialty && (() => propsRef.current.onAddSpecialty?.(p))}
              onNewCase={propsRef.current.onCreateCase && (() => propsRef.current.onCreateCase?.(p))}
              onDelete={propsRef.current.onDeletePerson && (() => propsRef.current.onDeletePerson?.(p))}
            />
          );
        }
        case 'todo':
          return (
            <TodoTreeItem
              kind="todo"
              count={personTodoCounts[row.person] ?? 0}
              depth={row.depth}
              onOpen={() => propsRef.current.onOpenTodoFile?.(row.person)}
            />
          );
        case 'referrals':
          return (
            <TodoTreeItem
              kind="referrals"
              count={personReferralCounts[row.person] ?? 0}
              depth={row.depth}
              onOpen={() => propsRef.current.onOpenTodoFile?.(row.person)}
            />
          );
        case 'case': {
          const { person, item } = row;
          return (
            <CaseTreeNode
              label={item.label}
              depth={row.depth}
              expanded={row.expanded}
              onToggle={() => propsRef.current.onToggleCase(row.key)}
              onEdit={propsRef.current.onEditCase && (() => propsRef.current.onEditCase?.(person, item.id))}
              onAskQuestion={
                propsRef.current.onAskQuestionCase && (() => propsRef.current.onAskQuestionCase?.(person, item.id))
              }
              onDelete={propsRef.current.onDeleteCase && (() => propsRef.current.onDeleteCase?.(person, item.id))}
            />
          );
        }
        case 'gap':
          return null;
        case 'episode-loading':
          return (
            <div style={{ paddingLeft: 26 + row.depth * 14, height: ROW_HEIGHT }} className="text-xs text-slate-500">
              Loading…
            </div>
          );
        case 'case-notes':
          return (
            <div
              style={{ paddingLeft: 26 + row.depth * 14, height: ROW_HEIGHT * 2 }}
              className="overflow-hidden whitespace-pre-wrap pr-2 text-xs text-slate-500"
              data-testid="case-notes"
            >
              {row.notes}
            </div>
          );
        case 'specialty': {
          const { person, specialty } = row;
          return (
            <SpecialtyTreeNode
              specialty={specialty}
              episodeCount={row.episodeCount}
              depth={row.depth}
              expanded={row.expanded}
              highlighted={cr?.patient === person && cr.specialty === specialty}
              onToggle={() => {
                propsRef.current.onToggleSpecialty(row.key);
                propsRef.current.onSelectSpecialty?.(person, specialty);
              }}
              onNewEpisode={propsRef.current.onNewEpisode && (() => propsRef.current.onNewEpisode?.(person, specialty))}
              onAskQuestion={
                propsRef.current.onAskQuestionSpecialty &&
                (() => propsRef.current.onAskQuestionSpecialty?.(person, specialty))
              }
              onNewCase={propsRef.current.onCreateCase && (() => propsRef.current.onCreateCase?.(person))}
            />
          );
        }
        case 'episode': {
          const { person: p, specialty: s, episode: e } = row;
          // The action as the props hold it when it is used, not when the row was drawn.
          const pse = <T extends unknown[]>(fn: () => ((...a: T) => void) | undefined, ...args: T) =>
            fn() ? () => fn()?.(...args) : undefined;
          return (
            <EpisodeTreeNode
              episode={e}
              count={row.contents.count}
              depth={row.depth}
              expanded={row.expanded}
              highlighted={cr?.patient === p && cr.specialty === s && cr.episode === e}
              onToggle={() => {
                propsRef.current.onToggleEpisode(row.key);
                propsRef.current.onSelectEpisode?.(p, e, s, ...episodeSelection(e));
              }}
              onFillForm={pse(() => propsRef.current.onFillFormFromEpisode, p, e, s)}
              onEdit={pse(() => propsRef.current.onEditEpisode, p, e, s)}
              onAskQuestion={pse(() => propsRef.current.onAskQuestionEpisode, p, e, s)}
              onNewConsultation={pse(() => propsRef.current.onNewConsultation, p, s, e)}
              onAddCorrespondence={pse(() => propsRef.current.onAddCorrespondence, p, s, e)}
              onAddMedicalHistory={pse(() => propsRef.current.onAddMedicalHistory, p, s, e)}
              onManageReferences={pse(() => propsRef.current.onManageReferences, p, s, e)}
              onMove={pse(() => propsRef.current.onMoveEpisode, p, s, e)}
              onCloseEpisode={pse(() => propsRef.current.onCloseEpisode, p, e, s)}
              onReopenEpisode={pse(() => propsRef.current.onReopenEpisode, p, e, s)}
              onLinkToCase={pse(() => propsRef.current.onLinkEpisodeToCase, p, s, e)}
              onGoToFolder={() => goToFolder(p, s, e)}
              onDelete={pse(() => propsRef.current.onDeleteEpisode, p, e, s)}
            />
          );
        }
        case 'consultation':
          return (
            <ConsultationTreeItem
              folder={row.folder}
              fileCount={row.fileCount}
              depth={row.depth}
              onSelect={() =>
                propsRef.current.onSelectConsultation?.(row.person, row.specialty, row.episode, row.folder)
              }
            />
          );
        case 'report': {
          const { person: p, specialty: s, episode: e, file } = row;
          const epKey = row.key.slice(0, row.key.lastIndexOf('\u0000f\u0000'));
          const on = (
            fn: () => ((a: string, b: string, c: string, d: string) => void | Promise<unknown>) | undefined,
          ) => (fn() ? () => void fn()?.(p, e, file, s) : undefined);
          return (
            <ReportTreeItem
              file={file}
              depth={row.depth}
              highlighted={cr?.patient === p && cr.specialty === s && cr.episode === e && cr.filename === file}
              metadata={metadata.get(epKey)?.get(file)}
              onOpen={on(() => propsRef.current.onLoadReport)}
              onAskQuestion={on(() => propsRef.current.onAskQuestionReport)}
              onRename={on(() => propsRef.current.onRenameReport)}
              onMove={propsRef.current.onMoveReport && (() => propsRef.current.onMoveReport?.(p, s, e, file))}
              onDelete={on(() => propsRef.current.onDeleteReport)}
            />
          );
        }
        case 'recording': {
          const { person: p, specialty: s, episode: e, file } = row;
          return (
            <RecordingTreeItem
              file={file}
              depth={row.depth}
              onTranscribe={
                propsRef.current.onTranscribeRecording &&
                (() => propsRef.current.onTranscribeRecording?.(p, s, e, file))
              }
              onReveal={
                propsRef.current.onRevealRecording && (() => propsRef.current.onRevealRecording?.(p, s, e, file))
              }
            />
          );
        }
      }
    },
    [currentReport, personTodoCounts, personReferralCounts, propsRef, goToFolder, metadata],
  );

  // The whole entries of the open persons in view are asked for; those held are not read again.
  const showPersons = useCallback(
    (persons: string[]) => {
      const held = propsRef.current.personEntries;
      const missing = held ? persons.filter((p) => !Object.hasOwn(held, p)) : persons;
      if (missing.length > 0) propsRef.current.onShowPersons?.(missing);
    },
    [propsRef],
  );

  const peopleBody = () => {
    const empty = emptyState();
    if (!empty)
      return <PeopleTree rows={rows} query={shownQuery} renderRow={renderRow} onOpenPersonsShown={showPersons} />;
    return (
      <div data-testid="sidebar-scroll" data-query={shownQuery} className={SCROLL_AREA}>
        {empty}
      </div>
    );
  };
  const emptyState = () => {
    if ((indexEmpty && props.loading) || (filter !== 'off' && props.countsLoading && persons.length === 0))
      return <SidebarEmptyState title="Loading…" />;
    if (unreadEmpty) {
      return (
        <SidebarEmptyState title="The vault could not be read" message={props.indexError ?? undefined}>
          <Button size="sm" onClick={() => props.onSelectVaultFolder?.()}>
            Select Vuvod Folder
          </Button>
          <Button size="sm" variant="secondary" onClick={() => props.onRefresh?.()}>
            Refresh
          </Button>
        </SidebarEmptyState>
      );
    }
    if (indexEmpty && filter === 'off') {
      return shownQuery.trim() ? (
        <SidebarEmptyState title="No matches found" message="Try a different search term." />
      ) : (
        <SidebarEmptyState
          title="Vuvod is empty"
          message="Select a vault folder or save your first report to get started."
        >
          <Button size="sm" onClick={() => props.onSelectVaultFolder?.()}>
            Select Vuvod Folder
          </Button>
          <Button size="sm" variant="secondary" onClick={() => props.onRefresh?.()}>
            Refresh
          </Button>
        </SidebarEmptyState>
      );
    }
    if (persons.length === 0) {
      if (filter === 'todos') return <SidebarEmptyState title="No open todos" message="All people are up to date." />;
      if (filter === 'referrals')
        return <SidebarEmptyState title="No open referrals" message="No outstanding referrals." />;
      return <SidebarEmptyState title="No matches found" message="Try a different search term." />;
    }
    return null;
  };

  return (
    <aside className="flex h-full min-h-0 w-full flex-col border-r border-slate-200 bg-white" aria-label="Vuvod Index">
      <RowIconSheet />
      <div className="flex items-center gap-1 border-b border-slate-200 px-2 py-1.5">
        <h2 className="min-w-0 flex-1 truncate text-sm font-semibold text-slate-800">Vuvod Index</h2>
        <IconButton title="People" isActive={tab === 'people'} onClick={() => setTab('people')}>
          <Users className="h-4 w-4" />
        </IconButton>
        <IconButton title="Companies" isActive={tab === 'companies'} onClick={() => setTab('companies')}>
          <Building2 className="h-4 w-4" />
        </IconButton>
        {tab === 'people' ? (
          <IconButton title="Add Person" onClick={() => props.onCreatePerson?.()}>
            <Plus className="h-4 w-4" />
          </IconButton>
        ) : (
          <IconButton title="Add Company" onClick={() => props.onOpenCompanyDetail?.('')}>
            <Plus className="h-4 w-4" />
          </IconButton>
        )}
        <IconButton
          title="Refresh Vuvod"
          onClick={() => {
            props.onRefresh?.();
            if (tab === 'companies') loadCompanies();
          }}
        >
          <RefreshCw className="h-4 w-4" />
        </IconButton>
      </div>
      <div className="flex items-center gap-1 border-b border-slate-200 px-2 py-1.5">
        <div className="relative min-w-0 flex-1">
          <Search className="pointer-events-none absolute left-2 top-1/2 h-3.5 w-3.5 -translate-y-1/2 text-slate-400" />
          <input
            type="search"
            value={searchQuery}
            onChange={(e) => onSearchChange(e.target.value)}
            placeholder={tab === 'people' ? 'Search people...' : 'Search companies...'}
            aria-label={tab === 'people' ? 'Search people...' : 'Search companies...'}
            className="w-full rounded border border-slate-300 py-1 pl-7 pr-7 text-sm focus:border-blue-500 focus:outline-none [&::-webkit-search-cancel-button]:hidden"
          />
          {searchQuery && (
            <IconButton
              variant="plain"
              title="Clear search"
              onClick={() => onSearchChange('')}
              className="absolute right-1 top-1/2 -translate-y-1/2 rounded p-0.5 text-slate-400 hover:text-slate-700"
            >
              <X className="h-3.5 w-3.5" />
            </IconButton>
          )}
        </div>
        {tab === 'people' && anyExpanded && (
          <IconButton title="Collapse all" onClick={() => props.onCollapseAll?.()}>
            <ChevronsDownUp className="h-4 w-4" />
          </IconButton>
        )}
        {tab === 'people' && (
          <IconButton
            title={FILTER_TITLES[filter]}
            isActive={filter !== 'off'}
            onClick={() => setFilter((f) => NEXT_FILTER[f])}
          >
            <Filter className={cn('h-4 w-4', filter === 'referrals' && 'text-amber-600')} />
          </IconButton>
        )}
      </div>
      {tab === 'people' ? (
        <>
          {inProgress.length > 0 && (
            <div className="flex max-h-[40%] min-h-0 flex-col">
              <InProgressJobsList
                items={inProgress}
                showDeadlines={editionConfig.features.sickLeaveTracking}
                onOpen={openItem}
                onRetry={retry}
                onStop={stop}
                onDelete={removeItem}
              />
            </div>
          )}
          <div className="max-h-[25%] shrink-0 overflow-auto">
            <MemoryToReviewList items={proposals} onSelect={props.onSelectMemoryProposal} />
          </div>
          {props.indexError && !unreadEmpty && (
            <IndexNotCurrentNotice error={props.indexError} onRefresh={props.onRefresh} />
          )}
          {peopleBody()}
        </>
      ) : (
        <div className={SCROLL_AREA}>
          <CompanyGroupList
            companies={companies}
            vaultIndex={vaultIndex}
            searchQuery={searchQuery}
            openSections={openSections}
            onToggleSection={(s) =>
              setOpenSections((cur) => {
                const n = new Set(cur);
                if (n.has(s)) n.delete(s);
                else n.add(s);
                return n;
              })
            }
            onOpenCompanyDetail={props.onOpenCompanyDetail}
            onAskQuestionCompany={props.onAskQuestionCompany}
            onAskQuestionDepartment={props.onAskQuestionDepartment}
          />
        </div>
      )}
    </aside>
  );
}
