import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useLatest } from '../hooks/useLatest';
import { useResetOn } from '../hooks/useResetOn';
import type { EditorView } from '@codemirror/view';
import {
  AttachFilesDialog,
  ConfirmDialog,
  SelectionActionHost,
  ToastStack,
  useFileDrop,
  warmPageFonts,
} from '../components';
import { CloudCreditDialogs, CreditBadge } from '../cloud';
import { saveSettings } from '../commands';
import { dialog, getVersion } from '../shell';
import { setCreditGuard } from '../foundation/guard';
import { storeLlmSettings } from '../foundation/profiles';
import { writeStored } from '../foundation/storage';
import { storageKeys } from '../foundation/storageKeys';
import { vaultPathArg } from '../foundation/vaultPathArg';
import type { ConsultationFormData } from '../foundation/types';
import { useAudioFileTranscription } from '../hooks/useAudioFileTranscription';
import { useCloudAccount } from '../hooks/useCloudAccount';
import { useConfirm } from '../hooks/useConfirm';
import { useConsultationForm } from '../hooks/useConsultationForm';
import { useLibrary } from '../hooks/useLibrary';
import { usePipelineRunner } from '../hooks/usePipelineRunner';
import { useReportGeneration } from '../hooks/useReportGeneration';
import { selectionActionTooltip, selectionAnchorRect } from '../foundation/selectionActionTooltip';
import { useSelectionAiActions } from '../hooks/useSelectionAiActions';
import { useSettings } from '../hooks/useSettings';
import { useToasts } from '../hooks/useToasts';
import { useUpdater } from '../hooks/useUpdater';
import { useVaultIndex } from '../hooks/useVaultIndex';
import { combinedSystemPrompt, primarySpecialtyOf } from './defaultDomain';
import { AppBanners } from './AppBanners';
import { AppHeader } from './AppHeader';
import { consentMessage } from './consentText';
import { ConsultationForm } from './ConsultationForm';
import {
  MainLayout,
  type AskQuestionContext,
  type MoveItemTarget,
  type PersonModalTarget,
  type SettingsForModal,
} from './MainLayout';
import type { CaseOption } from './CreationPickers';
import { PrivacyBadge } from './PrivacyBadge';
import { ProfileSelector } from './ProfileSelector';
import { serverPromptWarnings as warningsFor } from './promptChoice';
import { ReportPanel } from './ReportPanel';
import type { EpisodeTarget, MainView, SelectedEpisode, SaveState } from './types';
import { useConsentQuestion } from './useConsentQuestion';
import { useFormFill } from './useFormFill';
import { useGenerationActions } from './useGenerationActions';
import { useGenerationTimer } from './useGenerationTimer';
import { usePromptChoice } from './usePromptChoice';
import { useReportSaving, type StoredReport } from './useReportSaving';
import { useTodoCounts } from './useTodoCounts';
import { useVaultStartupChecks } from './useVaultStartupChecks';
import {
  CalendarDialog,
  FilesView,
  HealthJournalDialog,
  PersonOverviewModal,
  TimeTrackingDialog,
  VaultSidebarPane,
} from './views';
import { detectSessionDocuments } from '../foundation/sessionDocuments';
import { detectionContent } from './promptChoice';
import { nameBeforeParen, personFolderOf } from './vaultNaming';
import { AddReferralDialog } from './AddReferralDialog';
import { AddTodoDialog } from './AddTodoDialog';
import { MemoryReviewDialog } from '../vault/editors/MemoryReviewDialog';
import { noteTarget } from './flows/noteTarget';
import { insertReferral } from './flows/referralText';
import { useCreationActions } from './flows/useCreationActions';
import { useMemoryFollowUps } from './flows/useMemoryFollowUps';
import { useOverviewTarget } from './flows/useOverviewTarget';
import { useAttachFiles } from './flows/useAttachFiles';
import { useDropRouting } from './flows/useDropRouting';
import { useVaultFileActions } from './flows/useVaultFileActions';
import { questionContexts } from './flows/questionContexts';
import { useVaultItemActions } from './flows/useVaultItemActions';

// The whole content of the page's window: it owns the state more than one pane needs, runs the
// page's start-up, draws the header, and mounts the sidebar, the consultation form with its
// report panel, the modal host and the dialogs of the other page subsystems.
// The review dialog knows three proposal states; anything else reads as ready.
function reviewStatus(status: string | null | undefined): 'ready' | 'synthesizing' | 'failed' {
  return status === 'synthesizing' || status === 'failed' ? status : 'ready';
}

export function App() {
  // The hooks, created once, in this order.
  const updater = useUpdater();
  const form = useConsultationForm();
  const settingsHook = useSettings();
  const cloud = useCloudAccount();
  const settings = settingsHook.settings;
  const vaultPath = settings.vaultPath;
  const libraryHook = useLibrary();
  const library = libraryHook.library;
  const primarySpecialty = useMemo(() => primarySpecialtyOf(library.specialties), [library.specialties]);
  const toasts = useToasts();
  const confirmHook = useConfirm();
  const generation = useReportGeneration(primarySpecialty);
  const pipelineRunner = usePipelineRunner();
  const vault = useVaultIndex(vaultPath, generation.setError, primarySpecialty);
  const audio = useAudioFileTranscription();
  const fileDrop = useFileDrop();

  const profile = settings.activeProfile;
  const activeApiKey = settings.activeApiKey;
  const cloudEndpoint = settings.llm.credentials['mavrel-cloud']?.endpoint ?? '';

  // Page-wide state.
  const [appVersion, setAppVersion] = useState('');
  const [updateErrorDismissed, setUpdateErrorDismissed] = useState(false);
  const [mainView, setMainView] = useState<MainView>({ type: 'consultation' });
  const [currentSpecialty, setCurrentSpecialty] = useState(primarySpecialty);
  const [privateMode, setPrivateMode] = useState(false);
  const [selectedEpisode, setSelectedEpisode] = useState<SelectedEpisode | null>(null);
  const [pendingAudio, setPendingAudio] = useState<string | null>(null);
  const [clearRecordingRequest, setClearRecordingRequest] = useState(0);
  const [showFirstSickDayWarning, setShowFirstSickDayWarning] = useState(false);
  const [showSettings, setShowSettings] = useState(false);
  const [showLibrary, setShowLibrary] = useState(false);
  const [showCalendar, setShowCalendar] = useState(false);
  const [showTimeTracking, setShowTimeTracking] = useState(false);
  const [showHealthJournal, setShowHealthJournal] = useState(false);
  const [showFullscreenEditor, setShowFullscreenEditor] = useState(false);
  const [showAddReferral, setShowAddReferral] = useState(false);
  const [showAddTodo, setShowAddTodo] = useState(false);
  const [companyDetailModal, setCompanyDetailModal] = useState<{ company: string } | null>(null);
  const [personModal, setPersonModal] = useState<PersonModalTarget | null>(null);
  const [addSpecialtyModal, setAddSpecialtyModal] = useState<{ patient: string } | null>(null);
  const [newCaseModal, setNewCaseModal] = useState<{ patient: string } | null>(null);
  const [linkToCaseModal, setLinkToCaseModal] = useState<(EpisodeTarget & { cases: CaseOption[] }) | null>(null);
  const [episodeReferencesModal, setEpisodeReferencesModal] = useState<EpisodeTarget | null>(null);
  const [correspondenceModal, setCorrespondenceModal] = useState<EpisodeTarget | null>(null);
  const [historyModal, setHistoryModal] = useState<EpisodeTarget | null>(null);
  const [editCaseModal, setEditCaseModal] = useState<{ patient: string; caseId: string } | null>(null);
  const [newEpisodeModal, setNewEpisodeModal] = useState<{ patient: string; specialty: string } | null>(null);
  const [newConsultationModal, setNewConsultationModal] = useState<EpisodeTarget | null>(null);
  const [closeEpisodeModal, setCloseEpisodeModal] = useState<EpisodeTarget | null>(null);
  const [moveItemTarget, setMoveItemTarget] = useState<MoveItemTarget | null>(null);
  const [editEpisodeTarget, setEditEpisodeTarget] = useState<EpisodeTarget | null>(null);
  const [askQuestionContext, setAskQuestionContext] = useState<AskQuestionContext | null>(null);
  const [newCompanyPrompt, setNewCompanyPrompt] = useState(false);
  const [newCompanyName, setNewCompanyName] = useState('');
  const formScrollRef = useRef<HTMLDivElement | null>(null);
  const selectionEditor = useRef<EditorView | null>(null);
  const prompt = usePromptChoice();
  const consent = useConsentQuestion();

  // The fonts of the page's text styles are looked up while the page is idle after start, not
  // when the first report or dialog shows them.
  useEffect(() => warmPageFonts(), []);

  // The domain starts at the primary one once the library is known.
  const primarySeen = useRef(false);
  useEffect(() => {
    if (primarySeen.current) return;
    primarySeen.current = true;
    setCurrentSpecialty(primarySpecialty);
  }, [primarySpecialty]);

  // Derived values.
  const llmApiKeys = useMemo(() => {
    const keys: Record<string, string> = {};
    for (const [provider, credential] of Object.entries(settings.llm.credentials))
      if (credential.apiKey) keys[provider] = credential.apiKey;
    return keys;
  }, [settings.llm.credentials]);
  const existingCompanies = useMemo(() => {
    const names = new Set<string>();
    for (const entry of Object.values(vault.vaultIndex)) {
      for (const c of entry.companies ?? []) {
        const name =
          typeof c === 'string'
            ? c
            : c && typeof c === 'object' && !Array.isArray(c) && typeof c.name === 'string'
              ? c.name
              : '';
        if (name) names.add(name);
      }
    }
    return [...names].sort((a, b) => a.localeCompare(b));
  }, [vault.vaultIndex]);
  const settingsForModal: SettingsForModal = {
    llm: settings.llm,
    transcriptionProvider: settings.transcriptionProvider,
    transcriptionModel: settings.transcriptionModel,
    transcriptionMaxFileSize: settings.transcriptionMaxFileSize,
    useCaseMemory: settings.useCaseMemory,
    privacyMode: settings.privacyMode,
    vaultPath,
  };
  const transcriptionConfig = {
    provider: settings.transcriptionProvider,
    model: settings.transcriptionModel,
    apiKey: settings.llm.credentials[settings.transcriptionProvider]?.apiKey ?? '',
    maxFileSizeMb: settings.transcriptionMaxFileSize,
    endpoint: cloudEndpoint,
  };
  const detection = detectionContent(
    prompt.promptMode,
    prompt.composerBlocks,
    library.templates,
    library.snippets,
    library.selectedTemplate?.id ?? library.selectedTemplateId,
  );
  const sessionDocuments = useMemo(
    () => detectSessionDocuments(detection, library.snippets, library.templates).map((m) => m.label),
    [detection, library.snippets, library.templates],
  );
  const serverPromptWarnings = warningsFor(prompt.activeServerPrompt, profile.provider, form.formData);
  const extraNames = useMemo(
    () => (vault.currentReport ? [nameBeforeParen(vault.currentReport.patient)] : []),
    [vault.currentReport],
  );

  const notify = useCallback(
    (message: string, kind: 'success' | 'info' | 'warning' | 'error') => void toasts.showToast(message, kind),
    [toasts],
  );
  const personFolders = useMemo(() => Object.keys(vault.vaultIndex), [vault.vaultIndex]);
  const counts = useTodoCounts(personFolders, vaultPath);

  const memory = useMemoryFollowUps({
    vaultPath,
    useCaseMemory: settings.useCaseMemory,
    profile: {
      provider: profile.provider,
      model: profile.model,
      apiKey: activeApiKey,
      maxTokens: profile.maxTokens,
      temperature: profile.temperature,
      name: profile.name,
    },
    cloudEndpoint,
    setError: generation.setError,
  });
  const { proposeMemory, followUpWorkCapacity } = memory;
  const overview = useOverviewTarget(vault.vaultIndex, primarySpecialty);
  const dropRoute = useDropRouting(fileDrop.drop, showHealthJournal);
  const attachFiles = useAttachFiles({
    vaultPath,
    profile: { name: profile.name, provider: profile.provider, model: profile.model, maxTokens: profile.maxTokens },
    apiKey: activeApiKey,
    endpoint: settings.llm.credentials[profile.provider]?.endpoint ?? '',
    refreshVault: vault.refreshVault,
    clearDrop: fileDrop.clearDrop,
    notify,
  });
  const { openForEpisode: openOverviewFor } = overview;

  // The follow-ups of a stored or updated report run on their own; the save does not wait.
  const onStored = useCallback(
    (report: StoredReport) => {
      openOverviewFor(report, 'post-save');
      void proposeMemory({
        patient: report.patient,
        reportMarkdown: report.reportMarkdown,
        reportDate: report.reportDate,
        companyName: report.companyName,
        sourceSpecialty: report.specialty,
        sourceEpisode: report.episode,
        sourceReport: report.filename,
      });
      void followUpWorkCapacity({
        patient: report.patient,
        specialty: report.specialty,
        episode: report.episode,
        filename: report.filename,
        reportMarkdown: report.reportMarkdown,
        companyName: report.companyName,
      });
    },
    [proposeMemory, followUpWorkCapacity, openOverviewFor],
  );

  const vaultActions = useVaultItemActions({
    vaultPath,
    confirm: confirmHook.confirm,
    currentReport: vault.currentReport,
    setCurrentReport: vault.setCurrentReport,
    refreshVault: vault.refreshVault,
    clearResult: generation.clearResult,
    deleteReport: vault.deleteReport,
    selectedEpisode,
    setSelectedEpisode,
    closeTarget: closeEpisodeModal,
    moveTarget: moveItemTarget,
    setMoveTarget: setMoveItemTarget,
    notify,
  });

  const creation = useCreationActions({
    vaultPath,
    specialties: library.specialties,
    refreshVault: vault.refreshVault,
    setMainView,
    notify,
    newEpisodeTarget: newEpisodeModal,
    newSessionTarget: newConsultationModal,
    addDomainTarget: addSpecialtyModal,
    newCaseTarget: newCaseModal,
    linkTarget: linkToCaseModal,
    setLinkTarget: setLinkToCaseModal,
  });

  const saving = useReportSaving({
    form,
    generation,
    vault,
    vaultPath,
    privateMode,
    currentSpecialty,
    pendingAudio,
    setPendingAudio,
    raiseClearRecording: () => setClearRecordingRequest((n) => n + 1),
    setShowFirstSickDayWarning,
    notify,
    recount: counts.recount,
    onStored,
    deleteReport: vaultActions.onDeleteReport,
  });

  const fill = useFormFill({
    form,
    generation,
    vault,
    clearPipeline: pipelineRunner.clearPipeline,
    vaultPath,
    useCaseMemory: settings.useCaseMemory,
    primarySpecialty,
    inputTemplates: library.inputTemplates,
    categories: library.categories,
    setSelectedCategoryFilter: libraryHook.setSelectedCategoryFilter,
    currentSpecialty,
    setCurrentSpecialty,
    setMainView,
    selectedEpisode,
    setSelectedEpisode,
    setPendingAudio,
    privateMode,
    setPrivateMode,
    formScrollRef,
  });

  const actions = useGenerationActions({
    form,
    generation,
    pipelineRunner,
    vault,
    cloud,
    profile,
    apiKey: activeApiKey,
    llm: settings.llm,
    systemPrompt: combinedSystemPrompt(library.systemPrompt, library.specialties, currentSpecialty),
    templates: library.templates,
    snippets: library.snippets,
    pipelines: library.pipelines,
    selectedTemplateId: library.selectedTemplate?.id ?? library.selectedTemplateId,
    promptMode: prompt.promptMode,
    composerBlocks: prompt.composerBlocks,
    selectedPipelineId: prompt.selectedPipelineId,
    activeServerPrompt: prompt.activeServerPrompt,
    vaultPath,
    currentSpecialty,
    privateMode,
    privateFolder: () => saving.personFolderForSave(form.formData),
    storePendingRecording: saving.storeRecordingForJob,
    resetPrivateFields: () => {
      setPrivateMode(false);
      fill.togglePrivateMode();
    },
  });

  const selection = useSelectionAiActions({
    provider: profile.provider,
    model: profile.model,
    apiKey: activeApiKey,
    maxTokens: profile.maxTokens,
    temperature: profile.temperature,
    thinking: profile.thinking ?? null,
    effort: profile.effort ?? null,
    extendedContext: profile.extendedContext ?? null,
    endpoint: settings.llm.credentials[profile.provider]?.endpoint || null,
    promptId: profile.promptId ?? null,
    personName: form.formData.patient_name,
    companyName: form.formData.company_name,
    extraNames,
  });
  const selectionRunRef = useLatest(selection.run);
  // One selection tooltip per editor, made the first time that editor asks.
  const selectionExts = useRef(new Map<string, ReturnType<typeof selectionActionTooltip>>());
  const makeSelectionExt = useCallback(
    (editorId: string) => {
      let ext = selectionExts.current.get(editorId);
      if (!ext) {
        ext = selectionActionTooltip((action, text, view, from, to) => {
          selectionEditor.current = view;
          selectionRunRef.current(action, text, editorId, from, to, selectionAnchorRect(view, from, to));
        });
        selectionExts.current.set(editorId, ext);
      }
      return ext;
    },
    [selectionRunRef],
  );
  const replaceSelection = (text: string) => {
    const view = selectionEditor.current;
    if (!view) return;
    const { from, to } = view.state.selection.main;
    if (from === to) return;
    view.dispatch({ changes: { from, to, insert: text } });
    requestAnimationFrame(() => {
      view.dispatch({ effects: [], scrollIntoView: true });
      view.focus();
    });
  };
  const clearSelection = () => {
    const view = selectionEditor.current;
    if (view && selection.selectionRange) view.focus();
    selection.clear();
  };

  const elapsedTime = useGenerationTimer(generation.loading);

  // Start-up.
  const { checkError } = updater;
  useResetOn(checkError, (failed) => failed && setUpdateErrorDismissed(false));
  useEffect(() => {
    getVersion().then(setAppVersion, () => undefined);
  }, []);
  useEffect(() => {
    setCreditGuard({
      ensureCredit: cloud.ensureCredit,
      afterCall: cloud.refresh,
      onOutOfCredit: cloud.openOutOfCredit,
    });
    return () => setCreditGuard(null);
  }, [cloud.ensureCredit, cloud.refresh, cloud.openOutOfCredit]);
  const { credential } = cloud;
  const { setLlmSettings } = settingsHook;
  const llmRef = useLatest(settings.llm);
  useEffect(() => {
    if (!credential) return;
    const llm = llmRef.current;
    const mine = llm.credentials['mavrel-cloud'];
    if (mine?.apiKey === credential.apiKey && mine?.endpoint === credential.endpoint) return;
    setLlmSettings({
      ...llm,
      credentials: { ...llm.credentials, 'mavrel-cloud': { apiKey: credential.apiKey, endpoint: credential.endpoint } },
    });
  }, [credential, llmRef, setLlmSettings]);
  useVaultStartupChecks({ vaultPath, confirm: confirmHook.confirm, refreshVault: vault.refreshVault, notify });

  // Settings saved in the dialog; the vault's settings document is written on the default vault
  // (an empty path) as on a chosen folder.
  const onSaveSettings = async (next: SettingsForModal) => {
    try {
      const document = {
        version: '2.0',
        timestamp: new Date().toISOString(),
        llm: next.llm,
        transcriptionProvider: next.transcriptionProvider,
        transcriptionModel: next.transcriptionModel,
        transcriptionMaxFileSize: next.transcriptionMaxFileSize,
        useCaseMemory: next.useCaseMemory,
        privacyMode: next.privacyMode,
      };
      await saveSettings({ settingsData: JSON.stringify(document), vaultPath: vaultPathArg(next.vaultPath) });
    } catch (e) {
      console.error('[Settings] Failed to save to vault file:', e);
    }
    settingsHook.setLlmSettings(next.llm);
    settingsHook.setTranscriptionProvider(next.transcriptionProvider);
    settingsHook.setTranscriptionModel(next.transcriptionModel);
    settingsHook.setTranscriptionMaxFileSize(next.transcriptionMaxFileSize);
    settingsHook.setUseCaseMemory(next.useCaseMemory);
    settingsHook.applyPrivacyModeSetting(next.privacyMode);
    settingsHook.setVaultPath(next.vaultPath);
    storeLlmSettings(next.llm);
    writeStored(storageKeys.TRANSCRIPTION_PROVIDER, next.transcriptionProvider);
    writeStored(storageKeys.TRANSCRIPTION_MODEL, next.transcriptionModel);
    writeStored(storageKeys.MAX_FILE_SIZE, String(next.transcriptionMaxFileSize));
    writeStored(storageKeys.USE_CASE_MEMORY, next.useCaseMemory ? 'true' : 'false');
    writeStored(storageKeys.VAULT_PATH, next.vaultPath);
    setShowSettings(false);
  };

  const onSelectVaultFolder = async () => {
    try {
      const chosen = await dialog.open({
        directory: true,
        multiple: false,
        title: 'Select Vuvod Folder (e.g. in Dropbox or iCloud)',
      });
      if (typeof chosen !== 'string') return;
      settingsHook.setVaultPath(chosen);
      writeStored(storageKeys.VAULT_PATH, chosen);
    } catch (e) {
      console.error('[Vuvod] Failed to select directory:', e);
    }
  };

  const openLibrary = () => {
    libraryHook.actions.openLibrary();
    setShowLibrary(true);
  };

  // The editor names the folder it saved. A person created from the form fills the form; a
  // person whose folder was renamed is followed by the open report, the selected episode, the
  // overview and, when the form holds that person, by the form's name fields.
  const onPersonSaved = (folder?: string) => {
    void vault.refreshVault();
    if (!folder) return;
    if (personModal?.fillForm) {
      void fill.afterPersonCreated(folder);
      return;
    }
    const before = personModal?.patient;
    if (!before) return;
    if (personFolderOf(form.formData) === before) void fill.afterPersonCreated(folder);
    if (before === folder) return;
    const open = vault.currentReport;
    if (open && open.patient === before) vault.setCurrentReport({ ...open, patient: folder });
    if (selectedEpisode && selectedEpisode.patient === before)
      setSelectedEpisode({ ...selectedEpisode, patient: folder });
    overview.followRename(before, folder);
  };

  // An audio file chosen or dropped becomes the pending recording; a recording already stored in
  // the vault is only transcribed, so a later store never files it a second time.
  const onTranscribeFile = async (path: string) => {
    setPendingAudio(path);
    await transcribeIntoForm(path);
  };
  const transcribeIntoForm = async (path: string) => {
    if (!transcriptionConfig.apiKey) {
      generation.setError(
        `Please provide an API key for ${transcriptionConfig.provider} in the settings to use transcription.`,
      );
      return;
    }
    const outcome = await audio.transcribeFile(path, transcriptionConfig);
    if (outcome.text) form.appendToField('transcription', outcome.text);
    else if (outcome.error) generation.setError(outcome.error);
  };

  const vaultFiles = useVaultFileActions({ vaultPath, generation, vault, transcribeStored: transcribeIntoForm });

  const setFormData = form.setFormData as (update: (prev: ConsultationFormData) => ConsultationFormData) => void;
  const reportStatus = vault.currentReport?.status;
  const isSaving = saving.saveState !== 'idle';
  const privacyMode = settings.privacyMode;
  const notes = noteTarget(vault.currentReport, form.formData);

  const reportPanel = (
    <ReportPanel
      result={generation.result}
      onResultChange={generation.setResult}
      thinking={generation.thinking}
      pipelineTrace={pipelineRunner.trace}
      currentReport={vault.currentReport}
      isSaving={isSaving}
      saveState={saving.saveState as SaveState}
      loading={generation.loading}
      onNotify={notify}
      onSave={() => void saving.save()}
      onSaveAsNew={() => void saving.saveAsNew()}
      onCancelGeneration={reportStatus === 'generating' ? () => void saving.cancelGeneration() : undefined}
      onRelease={reportStatus === 'ready_for_review' ? () => void saving.release() : undefined}
      onDeleteDraft={reportStatus === 'ready_for_review' ? () => void saving.deleteDraft() : undefined}
      onFullscreen={() => setShowFullscreenEditor(true)}
      onAddReferral={() => setShowAddReferral(true)}
      makeSelectionExt={makeSelectionExt}
    />
  );

  return (
    <div className="flex h-screen flex-col overflow-hidden bg-slate-100 text-slate-800">
      <AppHeader
        appVersion={appVersion}
        privacyBadge={<PrivacyBadge vaultPath={vaultPath} privacyMode={privacyMode} />}
        creditBadge={<CreditBadge me={cloud.me} loading={cloud.loading} onClick={cloud.openTopUp} />}
        profileSelector={
          <ProfileSelector
            profiles={settings.llm.profiles}
            activeProfileId={profile.id}
            hasKey={activeApiKey !== ''}
            onSwitch={(id) => void settingsHook.actions.switchActiveProfile(id)}
          />
        }
        privateMode={privateMode}
        onTogglePrivateMode={fill.togglePrivateMode}
        showVault={vault.showVault}
        onToggleVault={() => vault.setShowVault(!vault.showVault)}
        onOpenCalendar={() => setShowCalendar(true)}
        onOpenTimeTracking={() => setShowTimeTracking(true)}
        onOpenHealthJournal={() => setShowHealthJournal(true)}
        onOpenLibrary={openLibrary}
        onOpenSettings={() => setShowSettings(true)}
      />
      <AppBanners
        privateMode={privateMode}
        updateAvailable={updater.updateAvailable}
        updateVersion={updater.updateVersion}
        updating={updater.updating}
        onInstallUpdate={() => void updater.installUpdate()}
        checkError={updater.checkError}
        checkErrorDismissed={updateErrorDismissed}
        checking={updater.checkStatus === 'checking'}
        onRetryCheck={() => void updater.checkForUpdate()}
        onDismissCheckError={() => setUpdateErrorDismissed(true)}
      />

      <div className="flex min-h-0 flex-1">
        {vault.showVault && (
          <aside className="flex w-72 shrink-0 flex-col border-r border-slate-200 bg-white" aria-label="Vault">
            <VaultSidebarPane
              vaultIndex={vault.vaultIndex}
              personEntries={vault.personEntries}
              onShowPersons={vault.showPersons}
              loading={!vault.indexLoaded}
              indexFresh={vault.indexFresh}
              countsLoading={!counts.counted}
              vaultPath={vaultPath}
              onRefresh={() => void vault.refreshVault()}
              onSelectVaultFolder={() => void onSelectVaultFolder()}
              llmApiKeys={llmApiKeys}
              onNotify={notify}
              personTodoCounts={counts.todoCounts}
              personReferralCounts={counts.referralCounts}
              currentReport={vault.currentReport}
              onCreatePerson={() => setPersonModal({})}
              onOpenPersonDetail={(patient: string) => setPersonModal({ patient })}
              onOpenPersonOverview={overview.openForPerson}
              onOpenTodoFile={(patient: string) => void vaultFiles.onOpenTodoFile(patient)}
              onTranscribeRecording={(patient: string, specialty: string, episode: string, file: string) =>
                void vaultFiles.onTranscribeRecording(patient, specialty, episode, file)
              }
              onRevealRecording={(patient: string, specialty: string, episode: string, file: string) =>
                void vaultFiles.onRevealRecording(patient, specialty, episode, file)
              }
              onSelectSpecialty={(patient: string, specialty: string) =>
                setMainView({ type: 'specialty', patient, specialty })
              }
              onSelectEpisode={(
                patient: string,
                episode: string,
                specialty: string,
                preventative: boolean,
                episodeName: string,
              ) => {
                setCurrentSpecialty(specialty);
                fill.guardReplace(() => fill.selectEpisode(patient, episode, specialty, preventative, episodeName));
              }}
              onOpenCompanyDetail={(company: string) => setCompanyDetailModal({ company })}
              onNewEpisode={(patient: string, specialty: string) => setNewEpisodeModal({ patient, specialty })}
              onNewConsultation={(patient: string, specialty: string, episode: string) =>
                setNewConsultationModal({ patient, specialty, episode })
              }
              onAddSpecialty={(patient: string) => setAddSpecialtyModal({ patient })}
              onCreateCase={(patient: string) => setNewCaseModal({ patient })}
              onEditCase={(patient: string, caseId: string) => setEditCaseModal({ patient, caseId })}
              onEditEpisode={(patient: string, episode: string, specialty: string) =>
                setEditEpisodeTarget({ patient, specialty, episode })
              }
              onCloseEpisode={(patient: string, episode: string, specialty: string) =>
                setCloseEpisodeModal({ patient, specialty, episode })
              }
              onMoveEpisode={(patient: string, fromSpecialty: string, episode: string) =>
                setMoveItemTarget({ kind: 'episode', patient, fromSpecialty, episode })
              }
              onMoveReport={(patient: string, fromSpecialty: string, fromEpisode: string, filename: string) =>
                setMoveItemTarget({ kind: 'report', patient, fromSpecialty, fromEpisode, filename })
              }
              onAddCorrespondence={(patient: string, specialty: string, episode: string) =>
                setCorrespondenceModal({ patient, specialty, episode })
              }
              onAddMedicalHistory={(patient: string, specialty: string, episode: string) =>
                setHistoryModal({ patient, specialty, episode })
              }
              onManageReferences={(patient: string, specialty: string, episode: string) =>
                setEpisodeReferencesModal({ patient, specialty, episode })
              }
              onSelectConsultation={(patient: string, specialty: string, episode: string, consultation: string) =>
                setMainView({ type: 'episode_files', patient, specialty, episode, consultation })
              }
              onFillFormFromPerson={(patient: string) => fill.guardReplace(() => void fill.fillFromPerson(patient))}
              onFillFormFromEpisode={(patient: string, episode: string, specialty: string) =>
                fill.guardReplace(() => void fill.fillFromEpisode(patient, episode, specialty))
              }
              onLoadReport={(patient: string, episode: string, file: string, specialty: string) =>
                void fill.openReport(patient, episode, file, specialty)
              }
              onAskQuestionPerson={(patient: string) => setAskQuestionContext(questionContexts.person(patient))}
              onAskQuestionEpisode={(patient: string, episode: string, specialty: string) =>
                setAskQuestionContext(questionContexts.episode(patient, episode, specialty, primarySpecialty))
              }
              onAskQuestionReport={(patient: string, episode: string, file: string, specialty: string) =>
                setAskQuestionContext(questionContexts.report(patient, episode, file, specialty, primarySpecialty))
              }
              onAskQuestionSpecialty={(patient: string, specialty: string) =>
                setAskQuestionContext(questionContexts.specialty(patient, specialty))
              }
              onAskQuestionCase={(patient: string, caseId: string) =>
                setAskQuestionContext(questionContexts.case(patient, caseId))
              }
              onAskQuestionCompany={(company: string) => setAskQuestionContext(questionContexts.company(company))}
              onAskQuestionDepartment={(company: string, department: string) =>
                setAskQuestionContext(questionContexts.department(company, department))
              }
              onDeletePerson={(patient: string) => void vaultActions.onDeletePerson(patient)}
              onDeleteEpisode={(patient: string, episode: string, specialty: string) =>
                void vaultActions.onDeleteEpisode(patient, episode, specialty)
              }
              onDeleteCase={(patient: string, caseId: string) => void vaultActions.onDeleteCase(patient, caseId)}
              onDeleteReport={vaultActions.onDeleteReport}
              onRenameReport={(patient: string, episode: string, file: string, specialty: string) => {
                const next = window.prompt('Enter new filename (including .md extension):', file);
                if (!next || next === file) return;
                void vault.renameReport(patient, episode, file, next, specialty);
              }}
              onReopenEpisode={(patient: string, episode: string, specialty: string) =>
                void vaultActions.onReopenEpisode(patient, episode, specialty)
              }
              onLinkEpisodeToCase={(patient: string, specialty: string, episode: string) =>
                void creation.onLinkEpisodeToCase(patient, specialty, episode)
              }
              onSelectMemoryProposal={(patient: string) => void memory.onSelectMemoryProposal(patient)}
            />
          </aside>
        )}
        <main className="min-w-0 flex-1">
          {mainView.type === 'consultation' ? (
            <ConsultationForm
              formData={form.formData}
              setFormData={setFormData}
              existingCompanies={existingCompanies}
              formScrollRef={formScrollRef}
              reportsOpened={fill.reportsOpened}
              inputTemplates={library.inputTemplates}
              templates={library.templates}
              pipelines={library.pipelines}
              categories={library.categories}
              snippets={library.snippets}
              specialties={library.specialties}
              selectedTemplateId={library.selectedTemplate?.id ?? library.selectedTemplateId}
              setSelectedTemplateId={libraryHook.setSelectedTemplateId}
              selectedCategoryFilter={libraryHook.selectedCategoryFilter}
              setSelectedCategoryFilter={libraryHook.setSelectedCategoryFilter}
              onToggleTemplateStarred={(id) => void libraryHook.actions.toggleTemplateStarred(id)}
              onTogglePipelineStarred={(id) => void libraryHook.actions.togglePipelineStarred(id)}
              onToggleSnippetStarred={(id) => void libraryHook.actions.toggleSnippetStarred(id)}
              summarySystemPrompt={library.summarySystemPrompt}
              summaryUserPrompt={library.summaryUserPrompt}
              promptMode={prompt.promptMode}
              setPromptMode={prompt.setPromptMode}
              composerBlocks={prompt.composerBlocks}
              setComposerBlocks={prompt.setComposerBlocks}
              selectedPipelineId={prompt.selectedPipelineId}
              setSelectedPipelineId={prompt.setSelectedPipelineId}
              activeServerPrompt={prompt.activeServerPrompt}
              onClearServerPrompt={() => prompt.setActiveServerPrompt(null)}
              serverPromptWarnings={serverPromptWarnings}
              sessionDocuments={sessionDocuments}
              pipelineStatus={pipelineRunner.status}
              loading={generation.loading}
              status={generation.status}
              error={generation.error}
              elapsedTime={elapsedTime}
              hasReport={/\S/.test(generation.result)}
              activeApiKey={activeApiKey}
              isSaving={isSaving}
              privateMode={privateMode}
              vaultPath={vaultPath}
              transcriptionConfig={transcriptionConfig}
              hasTranscriptionApiKey={transcriptionConfig.apiKey !== ''}
              onTranscribeDroppedFile={(path) => void onTranscribeFile(path)}
              isTranscribingDroppedFile={audio.isTranscribing}
              onAppendTranscription={(text) => form.appendToField('transcription', text)}
              onOpenTranscriptionSettings={() => setShowSettings(true)}
              onAudioFileAvailable={setPendingAudio}
              hasSaveableRecording={pendingAudio !== null}
              recordingSaveState={saving.recordingSaveState}
              onRecordingDiscarded={() => setPendingAudio(null)}
              clearRecordingRequest={clearRecordingRequest}
              currentSpecialty={currentSpecialty}
              onChangeSpecialty={setCurrentSpecialty}
              onGenerate={() => void actions.generate()}
              onCancelGenerate={generation.cancelForegroundGeneration}
              onGenerateInBackground={() => void actions.generateInBackground()}
              onPreview={() => void actions.preview()}
              makeSelectionExt={makeSelectionExt}
              onClear={fill.clearForm}
              onSelectExistingPerson={(folder) => fill.guardReplace(() => void fill.fillFromPerson(folder))}
              onOpenNewPerson={() => setPersonModal({ fillForm: true })}
              onLoadPreviousConsultation={() => void fill.loadPreviousSession()}
              canLoadPreviousConsultation={selectedEpisode !== null}
              onOpenOverview={
                selectedEpisode ? () => overview.openForEpisode(selectedEpisode, 'pre-consult') : undefined
              }
              onSaveRecording={saving.saveRecording}
              onOpenNewCompany={() => {
                setNewCompanyName('');
                setNewCompanyPrompt(true);
              }}
              onAddReferral={() => setShowAddReferral(true)}
              onAddTodo={() => setShowAddTodo(true)}
            >
              {reportPanel}
            </ConsultationForm>
          ) : (
            <FilesView
              patient={mainView.patient}
              specialty={mainView.specialty}
              episode={mainView.type === 'episode_files' ? mainView.episode : undefined}
              consultation={mainView.type === 'episode_files' ? mainView.consultation : undefined}
              vaultPath={vaultPath}
              onBack={() => setMainView({ type: 'consultation' })}
              onRefreshVault={() => void vault.refreshVault()}
              onConsultationRenamed={
                mainView.type === 'episode_files'
                  ? (consultation: string) => setMainView({ ...mainView, consultation })
                  : undefined
              }
            />
          )}
        </main>
      </div>

      <MainLayout
        showPreview={generation.showPreview}
        setShowPreview={generation.setShowPreview}
        previewData={generation.previewData}
        activeApiKey={activeApiKey}
        onGenerateReport={() => void actions.generate()}
        showFullscreenEditor={showFullscreenEditor}
        setShowFullscreenEditor={setShowFullscreenEditor}
        result={generation.result}
        setResult={generation.setResult}
        loading={generation.loading}
        isSaving={isSaving}
        saveState={saving.saveState}
        currentReport={vault.currentReport}
        onSave={() => void saving.save()}
        makeSelectionExt={makeSelectionExt}
        showSettings={showSettings}
        setShowSettings={setShowSettings}
        settingsForModal={settingsForModal}
        onSaveSettings={(s) => void onSaveSettings(s)}
        onOpenLibrary={openLibrary}
        appVersion={appVersion}
        updateCheckStatus={updater.checkStatus}
        updateCheckError={updater.checkError}
        updateLastCheckedAt={updater.lastCheckedAt}
        updateAvailable={updater.updateAvailable}
        updateVersion={updater.updateVersion}
        updating={updater.updating}
        onCheckForUpdate={() => void updater.checkForUpdate()}
        onInstallUpdate={() => void updater.installUpdate()}
        cloud={cloud}
        newCompanyPrompt={newCompanyPrompt}
        setNewCompanyPrompt={setNewCompanyPrompt}
        newCompanyName={newCompanyName}
        setNewCompanyName={setNewCompanyName}
        vaultPath={vaultPath}
        refreshVault={() => void vault.refreshVault()}
        setFormData={setFormData}
        companyDetailModal={companyDetailModal}
        setCompanyDetailModal={setCompanyDetailModal}
        formData={form.formData}
        personModal={personModal}
        setPersonModal={setPersonModal}
        onPersonSaved={onPersonSaved}
        addSpecialtyModal={addSpecialtyModal}
        setAddSpecialtyModal={setAddSpecialtyModal}
        vaultIndex={vault.vaultIndex}
        onConfirmAddSpecialties={(names) => void creation.onConfirmAddSpecialties(names)}
        newCaseModal={newCaseModal}
        setNewCaseModal={setNewCaseModal}
        onConfirmCreateCase={(label, names) => void creation.onConfirmCreateCase(label, names)}
        linkToCaseModal={linkToCaseModal}
        setLinkToCaseModal={setLinkToCaseModal}
        onConfirmLinkToCase={(label, ids) => void creation.onConfirmLinkToCase(label, ids)}
        episodeReferencesModal={episodeReferencesModal}
        setEpisodeReferencesModal={setEpisodeReferencesModal}
        correspondenceModal={correspondenceModal}
        setCorrespondenceModal={setCorrespondenceModal}
        historyModal={historyModal}
        setHistoryModal={setHistoryModal}
        editCaseModal={editCaseModal}
        setEditCaseModal={setEditCaseModal}
        newEpisodeModal={newEpisodeModal}
        setNewEpisodeModal={setNewEpisodeModal}
        onConfirmNewEpisode={(date) => void creation.onConfirmNewEpisode(date)}
        newConsultationModal={newConsultationModal}
        setNewConsultationModal={setNewConsultationModal}
        onConfirmNewConsultation={(date) => void creation.onConfirmNewConsultation(date)}
        closeEpisodeModal={closeEpisodeModal}
        setCloseEpisodeModal={setCloseEpisodeModal}
        onConfirmCloseEpisode={(date) => void vaultActions.onConfirmCloseEpisode(date)}
        moveItemTarget={moveItemTarget}
        setMoveItemTarget={setMoveItemTarget}
        onConfirmMoveItem={(choice) => void vaultActions.onConfirmMoveItem(choice)}
        editEpisodeTarget={editEpisodeTarget}
        setEditEpisodeTarget={setEditEpisodeTarget}
        onEpisodeRenamed={vaultActions.onEpisodeRenamed}
        showLibrary={showLibrary}
        setShowLibrary={setShowLibrary}
        onSaveLibrary={() => {
          void libraryHook.actions.saveLibrary();
          setShowLibrary(false);
        }}
        onUseServerPrompt={(hosted) =>
          prompt.setActiveServerPrompt({
            promptId: hosted.prompt_id,
            model: hosted.model,
            variables: hosted.variables,
            bodyOnlyVariables: hosted.body_only_variables,
          })
        }
        activeServerPromptId={prompt.activeServerPrompt?.promptId ?? null}
        libraryHook={libraryHook}
        settings={settings}
        askQuestionContext={askQuestionContext}
        setAskQuestionContext={setAskQuestionContext}
        showFirstSickDayWarning={showFirstSickDayWarning}
        setShowFirstSickDayWarning={setShowFirstSickDayWarning}
        onProceedSaveToVault={() => void saving.store()}
      />

      <ToastStack toasts={toasts.toasts} onDismiss={toasts.dismissToast} />
      <ConfirmDialog
        {...confirmHook.dialogProps}
        variant={confirmHook.dialogProps.variant === 'danger' ? 'danger' : 'default'}
      />
      <ConfirmDialog
        isOpen={consent.request !== null}
        title="Send text with real names?"
        message={consent.request ? consentMessage(consent.request.leaks) : ''}
        confirmLabel="Send anyway"
        cancelLabel="Cancel"
        variant="danger"
        focusCancel
        onConfirm={() => consent.answer(true)}
        onCancel={() => consent.answer(false)}
      />
      <ConfirmDialog
        isOpen={fill.replaceRequest !== null}
        title="Replace current person?"
        message="Loading a new person will clear all current data including notes, transcription, and any generated report."
        confirmLabel="Replace"
        cancelLabel="Cancel"
        variant="danger"
        onConfirm={() => fill.answerReplace(true)}
        onCancel={() => fill.answerReplace(false)}
      />
      <AddTodoDialog
        isOpen={showAddTodo}
        vaultPath={vaultPath || undefined}
        patientFolderName={notes.patientFolderName}
        source={notes.source}
        onClose={() => setShowAddTodo(false)}
        onAdded={() => {
          if (notes.patientFolderName) void counts.recount(notes.patientFolderName, 'todos');
        }}
      />
      <AddReferralDialog
        isOpen={showAddReferral}
        vaultPath={vaultPath || undefined}
        patientFolderName={notes.patientFolderName}
        source={notes.source}
        onClose={() => setShowAddReferral(false)}
        onConfirm={(line) => {
          generation.setResult((text) => insertReferral(text, line));
          if (notes.patientFolderName) void counts.recount(notes.patientFolderName, 'referrals');
        }}
      />
      <MemoryReviewDialog
        open={memory.review !== null}
        patientName={memory.review ? nameBeforeParen(memory.review.patient) : ''}
        current={memory.review?.current ?? ''}
        proposed={memory.review?.proposal.proposed ?? ''}
        status={reviewStatus(memory.review?.proposal.status)}
        error={memory.review?.proposal.error ?? null}
        saving={memory.saving}
        onApprove={(text) => void memory.onApprove(text)}
        onSkip={() => void memory.onSkip()}
        onRetry={() => void memory.onRetry()}
      />
      <SelectionActionHost selectionAction={{ ...selection, clear: clearSelection }} onReplace={replaceSelection} />
      <CloudCreditDialogs cloud={cloud} />
      <CalendarDialog
        isOpen={showCalendar}
        vaultPath={vaultPath}
        onClose={() => setShowCalendar(false)}
        onOpenReport={(patient, episode, filename, specialty) => {
          setShowCalendar(false);
          void fill.openReport(patient, episode, filename, specialty);
        }}
      />
      <AttachFilesDialog
        paths={dropRoute.attachPaths}
        suggested={selectedEpisode}
        vaultIndex={vault.vaultIndex}
        specialties={library.specialties}
        busy={attachFiles.attaching}
        onCancel={fileDrop.clearDrop}
        onConfirm={(files, target, readText, sendAgreed) =>
          void attachFiles.attach(files, target, readText, sendAgreed)
        }
      />
      <PersonOverviewModal
        target={overview.target}
        vaultPath={vaultPath}
        primarySpecialty={primarySpecialty}
        onClose={overview.close}
        onOpenReport={(patient, episode, filename, specialty) => {
          overview.close();
          void fill.openReport(patient, episode, filename, specialty);
        }}
        onExtractWorkCapacity={memory.onExtractWorkCapacity}
      />
      <TimeTrackingDialog
        isOpen={showTimeTracking}
        vaultPath={vaultPath}
        onClose={() => setShowTimeTracking(false)}
        onNotify={notify}
      />
      <HealthJournalDialog
        isOpen={showHealthJournal}
        vaultPath={vaultPath}
        target={selectedEpisode}
        pendingAttachment={dropRoute.journalAttachment}
        onAttachmentHandled={fileDrop.clearDrop}
        onClose={() => setShowHealthJournal(false)}
        onNotify={notify}
      />
    </div>
  );
}
