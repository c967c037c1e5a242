import { startTransition, useMemo } from 'react';
import type { VaultSidebarCallbacks } from '../vault/tree/sidebarTypes';
import type { Dialogs } from './dialogs/dialogsContext';
import { useDialogs } from './dialogs/dialogsContext';
import type { AskQuestionContext } from './dialogs/pageDialog';
import { questionContexts } from './flows/questionContexts';
import { usePageGetter, useSidebar, type PageGetter } from './pageContext';
import { VaultSidebarPane } from './views';

// The vault sidebar at the window's left, while it is shown. It draws from its slice of the page
// state; its actions, made once, run on the page state of the moment they are used, so the
// sidebar and its rows draw again only when what they show changes.
export function SidebarColumn() {
  const s = useSidebar();
  const page = usePageGetter();
  const { open } = useDialogs();
  const actions = useMemo(() => sidebarActions(page, open), [page, open]);
  if (!s.showVault) return null;
  return (
    <aside className="flex w-72 shrink-0 flex-col border-r border-slate-200 bg-white" aria-label="Vault">
      <VaultSidebarPane
        vaultIndex={s.vaultIndex}
        personEntries={s.personEntries}
        loading={s.loading}
        indexFresh={s.indexFresh}
        indexError={s.indexError}
        countsLoading={s.countsLoading}
        vaultPath={s.vaultPath}
        llmApiKeys={s.llmApiKeys}
        personTodoCounts={s.personTodoCounts}
        personReferralCounts={s.personReferralCounts}
        currentReport={s.currentReport}
        {...actions}
      />
    </aside>
  );
}

// The sidebar's tree keeps its own open nodes and their actions.
type OwnActions = 'onCollapseAll' | 'onTogglePerson' | 'onToggleSpecialty' | 'onToggleEpisode' | 'onToggleCase';

// The sidebar's actions: they open the page's dialogs on the node they were chosen on, or fill
// the form and the main area from it.
function sidebarActions(page: PageGetter, open: Dialogs['open']): Omit<VaultSidebarCallbacks, OwnActions> {
  const askQuestion = (target: AskQuestionContext) => open({ kind: 'askQuestion', target });
  return {
    onShowPersons: (persons) => page().vault.showPersons(persons),
    onRefresh: () => void page().vault.refreshVault(),
    onSelectVaultFolder: () => void page().onSelectVaultFolder(),
    onNotify: (text, kind) => page().notify(text, kind),
    onCreatePerson: () => open({ kind: 'personEditor', target: {} }),
    onOpenPersonDetail: (patient) => open({ kind: 'personEditor', target: { patient } }),
    onOpenPersonOverview: (patient) => page().overview.openForPerson(patient),
    onOpenTodoFile: (patient) => void page().vaultFiles.onOpenTodoFile(patient),
    onTranscribeRecording: (patient, specialty, episode, file) =>
      void page().vaultFiles.onTranscribeRecording(patient, specialty, episode, file),
    onRevealRecording: (patient, specialty, episode, file) =>
      void page().vaultFiles.onRevealRecording(patient, specialty, episode, file),
    onSelectSpecialty: (patient, specialty) => page().setMainView({ type: 'specialty', patient, specialty }),
    onSelectEpisode: (patient, episode, specialty, preventative, episodeName) => {
      // The form follows in a transition: the episode's rows are drawn at once, and the form,
      // the larger part of the work, is drawn in slices that leave the page its frames.
      startTransition(() => {
        const { setCurrentSpecialty, fill } = page();
        setCurrentSpecialty(specialty);
        fill.guardReplace(() => fill.selectEpisode(patient, episode, specialty, preventative, episodeName));
      });
    },
    onOpenCompanyDetail: (company) => open({ kind: 'companyEditor', target: { company } }),
    onNewEpisode: (patient, specialty) => open({ kind: 'newEpisode', target: { patient, specialty } }),
    onNewConsultation: (patient, specialty, episode) =>
      open({ kind: 'newSession', target: { patient, specialty, episode } }),
    onAddSpecialty: (patient) => open({ kind: 'addDomain', target: { patient } }),
    onCreateCase: (patient) => open({ kind: 'newCase', target: { patient } }),
    onEditCase: (patient, caseId) => open({ kind: 'editCase', target: { patient, caseId } }),
    onEditEpisode: (patient, episode, specialty) =>
      open({ kind: 'editEpisode', target: { patient, specialty, episode } }),
    onCloseEpisode: (patient, episode, specialty) =>
      open({ kind: 'closeEpisode', target: { patient, specialty, episode } }),
    onMoveEpisode: (patient, fromSpecialty, episode) =>
      open({ kind: 'moveItem', target: { kind: 'episode', patient, fromSpecialty, episode } }),
    onMoveReport: (patient, fromSpecialty, fromEpisode, filename) =>
      open({ kind: 'moveItem', target: { kind: 'report', patient, fromSpecialty, fromEpisode, filename } }),
    onAddCorrespondence: (patient, specialty, episode) =>
      open({ kind: 'correspondence', target: { patient, specialty, episode } }),
    onAddMedicalHistory: (patient, specialty, episode) =>
      open({ kind: 'medicalHistory', target: { patient, specialty, episode } }),
    onManageReferences: (patient, specialty, episode) =>
      open({ kind: 'episodeReferences', target: { patient, specialty, episode } }),
    onSelectConsultation: (patient, specialty, episode, consultation) =>
      page().setMainView({ type: 'episode_files', patient, specialty, episode, consultation }),
    onFillFormFromPerson: (patient) => {
      const { fill } = page();
      fill.guardReplace(() => void fill.fillFromPerson(patient));
    },
    onFillFormFromEpisode: (patient, episode, specialty) => {
      const { fill } = page();
      fill.guardReplace(() => void fill.fillFromEpisode(patient, episode, specialty));
    },
    onLoadReport: (patient, episode, file, specialty) => void page().fill.openReport(patient, episode, file, specialty),
    onAskQuestionPerson: (patient) => askQuestion(questionContexts.person(patient)),
    onAskQuestionEpisode: (patient, episode, specialty) =>
      askQuestion(questionContexts.episode(patient, episode, specialty, page().primarySpecialty)),
    onAskQuestionReport: (patient, episode, file, specialty) =>
      askQuestion(questionContexts.report(patient, episode, file, specialty, page().primarySpecialty)),
    onAskQuestionSpecialty: (patient, specialty) => askQuestion(questionContexts.specialty(patient, specialty)),
    onAskQuestionCase: (patient, caseId) => askQuestion(questionContexts.case(patient, caseId)),
    onAskQuestionCompany: (company) => askQuestion(questionContexts.company(company)),
    onAskQuestionDepartment: (company, department) => askQuestion(questionContexts.department(company, department)),
    onDeletePerson: (patient) => void page().vaultActions.onDeletePerson(patient),
    onDeleteEpisode: (patient, episode, specialty) =>
      void page().vaultActions.onDeleteEpisode(patient, episode, specialty),
    onDeleteCase: (patient, caseId) => void page().vaultActions.onDeleteCase(patient, caseId),
    onDeleteReport: (patient, episode, file, specialty) =>
      page().vaultActions.onDeleteReport(patient, episode, file, specialty),
    onRenameReport: (patient, episode, file, specialty) => {
      const next = window.prompt('Enter new filename (including .md extension):', file);
      if (!next || next === file) return;
      void page().vault.renameReport(patient, episode, file, next, specialty);
    },
    onReopenEpisode: (patient, episode, specialty) =>
      void page().vaultActions.onReopenEpisode(patient, episode, specialty),
    onLinkEpisodeToCase: (patient, specialty, episode) =>
      void page().creation.onLinkEpisodeToCase(patient, specialty, episode),
    onSelectMemoryProposal: (patient) => void page().memory.onSelectMemoryProposal(patient),
  };
}
