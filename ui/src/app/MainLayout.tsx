import type { Extension } from '@codemirror/state';
import { ConfirmDialog } from '../components';
import type { VaultIndex } from '../commands';
import { CloudAccountPanel } from '../cloud/CloudAccountPanel';
import type { CloudAccountState } from '../hooks/useCloudAccount';
import type { UpdateCheckStatus } from '../hooks/useUpdater';
import type { UseLibraryResult } from '../hooks/useLibrary';
import { LibraryManagerDialog } from '../library';
import type { HostedPromptEntry } from '../library/libraryTypes';
import type { ConsultationFormData, LlmSettings, PrivacyMode } from '../foundation/types';
import type { DossierScope } from '../foundation/dossierNames';
import { CreationPickers, type CaseOption } from './CreationPickers';
import { FullscreenReportEditor } from './FullscreenReportEditor';
import { NewCompanyPrompt } from './NewCompanyPrompt';
import { PromptPreviewDialog, type PromptPreviewLike } from './PromptPreviewDialog';
import type { EpisodeTarget, OpenReport, SaveState } from './types';
import {
  AddCorrespondenceDialog,
  AddMedicalHistoryDialog,
  AskQuestionDialog,
  CompanyEditorDialog,
  EditCaseDialog,
  EditEpisodeDialog,
  LinkedEpisodesDialog,
  MoveDialog,
  PersonEditorDialog,
  SettingsDialog,
} from './views';

type Setter<T> = (value: T) => void;

export interface SettingsForModal {
  llm: LlmSettings;
  transcriptionProvider: string;
  transcriptionModel: string;
  transcriptionMaxFileSize: number;
  useCaseMemory: boolean;
  privacyMode: PrivacyMode;
  vaultPath: string;
}

export interface PersonModalTarget {
  patient?: string;
  fillForm?: boolean;
}

export type MoveItemTarget =
  | { kind: 'episode'; patient: string; fromSpecialty: string; episode: string }
  | { kind: 'report'; patient: string; fromSpecialty: string; fromEpisode: string; filename: string };

export interface AskQuestionContext {
  scope: DossierScope;
  scopeLabel: string;
}

export interface MainLayoutProps {
  // Prompt preview.
  showPreview: boolean;
  setShowPreview: Setter<boolean>;
  previewData: PromptPreviewLike | null;
  activeApiKey: string;
  onGenerateReport: () => void;
  // Fullscreen report editor.
  showFullscreenEditor: boolean;
  setShowFullscreenEditor: Setter<boolean>;
  result: string;
  setResult: Setter<string>;
  loading: boolean;
  isSaving: boolean;
  saveState: SaveState;
  currentReport: OpenReport | null;
  onSave: () => void;
  makeSelectionExt: (editorId: string) => Extension;
  // Settings.
  showSettings: boolean;
  setShowSettings: Setter<boolean>;
  settingsForModal: SettingsForModal;
  onSaveSettings: (settings: SettingsForModal) => void;
  onOpenLibrary: () => void;
  appVersion: string;
  updateCheckStatus: UpdateCheckStatus;
  updateCheckError: string | null;
  updateLastCheckedAt: string | null;
  updateAvailable: boolean;
  updateVersion: string | null;
  updating: boolean;
  onCheckForUpdate: () => void;
  onInstallUpdate: () => void;
  cloud: CloudAccountState;
  // New Company.
  newCompanyPrompt: boolean;
  setNewCompanyPrompt: Setter<boolean>;
  newCompanyName: string;
  setNewCompanyName: Setter<string>;
  vaultPath: string;
  refreshVault: () => void;
  setFormData: (update: (prev: ConsultationFormData) => ConsultationFormData) => void;
  // Company and person editors.
  companyDetailModal: { company: string } | null;
  setCompanyDetailModal: Setter<{ company: string } | null>;
  formData: ConsultationFormData;
  personModal: PersonModalTarget | null;
  setPersonModal: Setter<PersonModalTarget | null>;
  onPersonSaved: (folder?: string) => void;
  // Item pickers.
  addSpecialtyModal: { patient: string } | null;
  setAddSpecialtyModal: Setter<{ patient: string } | null>;
  vaultIndex: VaultIndex;
  onConfirmAddSpecialties: (names: string[]) => void;
  newCaseModal: { patient: string } | null;
  setNewCaseModal: Setter<{ patient: string } | null>;
  onConfirmCreateCase: (label: string, names: string[]) => void;
  linkToCaseModal: (EpisodeTarget & { cases: CaseOption[] }) | null;
  setLinkToCaseModal: Setter<(EpisodeTarget & { cases: CaseOption[] }) | null>;
  onConfirmLinkToCase: (label: string, ids: string[]) => void;
  episodeReferencesModal: EpisodeTarget | null;
  setEpisodeReferencesModal: Setter<EpisodeTarget | null>;
  correspondenceModal: EpisodeTarget | null;
  setCorrespondenceModal: Setter<EpisodeTarget | null>;
  historyModal: EpisodeTarget | null;
  setHistoryModal: Setter<EpisodeTarget | null>;
  editCaseModal: { patient: string; caseId: string } | null;
  setEditCaseModal: Setter<{ patient: string; caseId: string } | null>;
  newEpisodeModal: { patient: string; specialty: string } | null;
  setNewEpisodeModal: Setter<{ patient: string; specialty: string } | null>;
  onConfirmNewEpisode: (date: string) => void;
  newConsultationModal: EpisodeTarget | null;
  setNewConsultationModal: Setter<EpisodeTarget | null>;
  onConfirmNewConsultation: (date: string) => void;
  closeEpisodeModal: EpisodeTarget | null;
  setCloseEpisodeModal: Setter<EpisodeTarget | null>;
  onConfirmCloseEpisode: (date: string) => void;
  moveItemTarget: MoveItemTarget | null;
  setMoveItemTarget: Setter<MoveItemTarget | null>;
  onConfirmMoveItem: (choice: { toSpecialty: string; toEpisode?: string }) => void;
  editEpisodeTarget: EpisodeTarget | null;
  setEditEpisodeTarget: Setter<EpisodeTarget | null>;
  onEpisodeRenamed: (patient: string, specialty: string, oldName: string, newName: string) => void;
  // Library.
  showLibrary: boolean;
  setShowLibrary: Setter<boolean>;
  onSaveLibrary: () => void;
  onUseServerPrompt: (prompt: HostedPromptEntry) => void;
  activeServerPromptId: string | null;
  libraryHook: UseLibraryResult;
  settings: { llm: LlmSettings };
  // Dossier question.
  askQuestionContext: AskQuestionContext | null;
  setAskQuestionContext: Setter<AskQuestionContext | null>;
  // First sick day warning.
  showFirstSickDayWarning: boolean;
  setShowFirstSickDayWarning: Setter<boolean>;
  onProceedSaveToVault: () => void;
}

// The host of the page's modal layer. It decides nothing about when a dialog opens: every open
// state comes from the root, and closing calls the root's setter with the empty value.
export function MainLayout(p: MainLayoutProps) {
  const library = p.libraryHook.library;
  const { llm } = p.settings;
  return (
    <>
      {p.showPreview && p.previewData && (
        <PromptPreviewDialog
          previewData={p.previewData}
          activeApiKey={p.activeApiKey}
          onClose={() => p.setShowPreview(false)}
          onGenerateReport={p.onGenerateReport}
        />
      )}

      {p.showFullscreenEditor && (
        <FullscreenReportEditor
          result={p.result}
          setResult={p.setResult}
          loading={p.loading}
          isSaving={p.isSaving}
          saveState={p.saveState}
          currentReport={p.currentReport}
          onSave={p.onSave}
          onClose={() => p.setShowFullscreenEditor(false)}
          makeSelectionExt={p.makeSelectionExt}
        />
      )}

      <SettingsDialog
        isOpen={p.showSettings}
        onClose={() => p.setShowSettings(false)}
        settings={p.settingsForModal}
        onSave={p.onSaveSettings}
        onOpenLibrary={() => {
          p.setShowSettings(false);
          p.onOpenLibrary();
        }}
        appVersion={p.appVersion}
        updateCheckStatus={p.updateCheckStatus}
        updateCheckError={p.updateCheckError}
        updateLastCheckedAt={p.updateLastCheckedAt}
        updateAvailable={p.updateAvailable}
        updateVersion={p.updateVersion}
        updating={p.updating}
        onCheckForUpdate={p.onCheckForUpdate}
        onInstallUpdate={p.onInstallUpdate}
        cloudPanel={<CloudAccountPanel cloud={p.cloud} />}
      />

      {p.companyDetailModal && (
        <CompanyEditorDialog
          isOpen
          company={p.companyDetailModal.company}
          vaultPath={p.vaultPath}
          professionTypes={library.professionTypes}
          onClose={() => p.setCompanyDetailModal(null)}
          onSave={() => p.refreshVault()}
          onRename={(oldName: string, newName: string) => {
            p.setFormData((prev) => (prev.company_name === oldName ? { ...prev, company_name: newName } : prev));
            p.refreshVault();
          }}
        />
      )}

      {p.personModal && (
        <PersonEditorDialog
          isOpen
          patient={p.personModal.patient ?? ''}
          vaultPath={p.vaultPath}
          professionTypes={library.professionTypes}
          onClose={() => p.setPersonModal(null)}
          onSave={p.onPersonSaved}
        />
      )}

      <CreationPickers
        specialties={library.specialties}
        personDomains={(patient) => Object.keys(p.vaultIndex[patient]?.specialties ?? {})}
        addSpecialtyModal={p.addSpecialtyModal}
        setAddSpecialtyModal={p.setAddSpecialtyModal}
        onConfirmAddSpecialties={p.onConfirmAddSpecialties}
        newCaseModal={p.newCaseModal}
        setNewCaseModal={p.setNewCaseModal}
        onConfirmCreateCase={p.onConfirmCreateCase}
        linkToCaseModal={p.linkToCaseModal}
        setLinkToCaseModal={p.setLinkToCaseModal}
        onConfirmLinkToCase={p.onConfirmLinkToCase}
        newEpisodeModal={p.newEpisodeModal}
        setNewEpisodeModal={p.setNewEpisodeModal}
        onConfirmNewEpisode={p.onConfirmNewEpisode}
        newConsultationModal={p.newConsultationModal}
        setNewConsultationModal={p.setNewConsultationModal}
        onConfirmNewConsultation={p.onConfirmNewConsultation}
        closeEpisodeModal={p.closeEpisodeModal}
        setCloseEpisodeModal={p.setCloseEpisodeModal}
        onConfirmCloseEpisode={p.onConfirmCloseEpisode}
      />

      {p.episodeReferencesModal && (
        <LinkedEpisodesDialog
          isOpen
          onClose={() => p.setEpisodeReferencesModal(null)}
          patient={p.episodeReferencesModal.patient}
          specialty={p.episodeReferencesModal.specialty}
          episode={p.episodeReferencesModal.episode}
          vaultPath={p.vaultPath}
          patientEntry={p.vaultIndex[p.episodeReferencesModal.patient] ?? null}
          onChanged={p.refreshVault}
        />
      )}
      {p.correspondenceModal && (
        <AddCorrespondenceDialog
          isOpen
          onClose={() => p.setCorrespondenceModal(null)}
          patient={p.correspondenceModal.patient}
          hostSpecialty={p.correspondenceModal.specialty}
          episode={p.correspondenceModal.episode}
          vaultPath={p.vaultPath}
          specialties={library.specialties}
          onSaved={p.refreshVault}
        />
      )}
      {p.historyModal && (
        <AddMedicalHistoryDialog
          isOpen
          onClose={() => p.setHistoryModal(null)}
          patient={p.historyModal.patient}
          hostSpecialty={p.historyModal.specialty}
          episode={p.historyModal.episode}
          vaultPath={p.vaultPath}
          onSaved={p.refreshVault}
        />
      )}
      <EditCaseDialog
        isOpen={p.editCaseModal !== null}
        target={p.editCaseModal}
        vaultPath={p.vaultPath}
        onClose={() => p.setEditCaseModal(null)}
        onSaved={p.refreshVault}
      />
      <MoveDialog
        isOpen={p.moveItemTarget !== null}
        onClose={() => p.setMoveItemTarget(null)}
        target={p.moveItemTarget}
        vaultIndex={p.vaultIndex}
        onConfirm={p.onConfirmMoveItem}
      />
      <EditEpisodeDialog
        isOpen={p.editEpisodeTarget !== null}
        target={p.editEpisodeTarget}
        vaultPath={p.vaultPath}
        onClose={() => p.setEditEpisodeTarget(null)}
        onEpisodeRenamed={p.onEpisodeRenamed}
        onSaved={() => {
          p.refreshVault();
          p.setEditEpisodeTarget(null);
        }}
      />

      {p.showLibrary && (
        <LibraryManagerDialog
          isOpen
          onClose={() => p.setShowLibrary(false)}
          onSave={p.onSaveLibrary}
          lastImportResult={p.libraryHook.lastImportResult}
          tempLibrary={p.libraryHook.tempLibrary}
          setEditingSnippetId={p.libraryHook.setEditingSnippetId}
          setEditingTemplateId={p.libraryHook.setEditingTemplateId}
          setEditingPipelineId={p.libraryHook.setEditingPipelineId}
          actions={p.libraryHook.actions}
          modelProfileOptions={llm.profiles.map((profile) => ({ id: profile.id, name: profile.name }))}
          onUseServerPrompt={p.onUseServerPrompt}
          activeServerPromptId={p.activeServerPromptId}
        />
      )}

      {p.askQuestionContext && (
        <AskQuestionDialog
          isOpen
          onClose={() => p.setAskQuestionContext(null)}
          scope={p.askQuestionContext.scope}
          scopeLabel={p.askQuestionContext.scopeLabel}
          vaultPath={p.vaultPath}
          profiles={llm.profiles}
          activeProfileId={llm.activeProfileId}
          credentials={llm.credentials}
          dossierQaPrompt={library.dossierQaPrompt}
          templates={library.templates}
          categories={library.categories}
          pipelines={library.pipelines}
          snippets={library.snippets}
        />
      )}

      <ConfirmDialog
        isOpen={p.showFirstSickDayWarning}
        title="First Sick Day Not Set"
        message={`No first sick day date is set. The report date (${p.formData.date}) will be used as the episode date.\n\nThis may create a separate episode instead of grouping with existing sessions.\n\nDo you want to continue?`}
        confirmLabel="Continue"
        cancelLabel="Go Back"
        onConfirm={() => {
          p.setShowFirstSickDayWarning(false);
          p.onProceedSaveToVault();
        }}
        onCancel={() => p.setShowFirstSickDayWarning(false)}
      />

      {p.newCompanyPrompt && (
        <NewCompanyPrompt
          name={p.newCompanyName}
          setName={p.setNewCompanyName}
          vaultPath={p.vaultPath}
          onClose={() => p.setNewCompanyPrompt(false)}
          onCreated={(name) => {
            p.refreshVault();
            p.setFormData((prev) => ({ ...prev, company_name: name }));
            p.setNewCompanyPrompt(false);
            p.setCompanyDetailModal({ company: name });
          }}
        />
      )}
    </>
  );
}
