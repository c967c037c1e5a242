import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useFileDrop, warmPageFonts } from '../components';
import { getVersion } from '../shell';
import { setCreditGuard } from '../foundation/guard';
import { detectSessionDocuments } from '../foundation/sessionDocuments';
import type { ConsultationFormData } from '../foundation/types';
import { useAudioFileTranscription } from '../hooks/useAudioFileTranscription';
import { useCloudAccount } from '../hooks/useCloudAccount';
import { useConfirm } from '../hooks/useConfirm';
import { useConsultationForm } from '../hooks/useConsultationForm';
import { useLatest } from '../hooks/useLatest';
import { useLibrary } from '../hooks/useLibrary';
import { usePipelineRunner } from '../hooks/usePipelineRunner';
import { useReportGeneration } from '../hooks/useReportGeneration';
import { useResetOn } from '../hooks/useResetOn';
import { useSettings } from '../hooks/useSettings';
import { useSelectionEditing } from './useSelectionEditing';
import { useToasts } from '../hooks/useToasts';
import { useUpdater } from '../hooks/useUpdater';
import { useVaultIndex } from '../hooks/useVaultIndex';
import { combinedSystemPrompt, primarySpecialtyOf } from './defaultDomain';
import { useDialogs } from './dialogs/dialogsContext';
import type { PersonModalTarget } from './dialogs/pageDialog';
import { noteTarget } from './flows/noteTarget';
import { useAttachFiles } from './flows/useAttachFiles';
import { useCreationActions } from './flows/useCreationActions';
import { useDropRouting } from './flows/useDropRouting';
import { useMemoryFollowUps } from './flows/useMemoryFollowUps';
import { useOverviewTarget } from './flows/useOverviewTarget';
import { useVaultFileActions } from './flows/useVaultFileActions';
import { useVaultItemActions } from './flows/useVaultItemActions';
import { detectionContent, serverPromptWarnings as warningsFor } from './promptChoice';
import type { MainView, SelectedEpisode, SettingsForModal } from './types';
import { useConsentQuestion } from './useConsentQuestion';
import { useFormFill } from './useFormFill';
import { useGenerationActions } from './useGenerationActions';
import { usePromptChoice } from './usePromptChoice';
import { useReportSaving, type StoredReport } from './useReportSaving';
import { useTodoCounts } from './useTodoCounts';
import { useSettingsActions } from './useSettingsActions';
import { useVaultStartupChecks } from './useVaultStartupChecks';
import { nameBeforeParen, personFolderOf } from './vaultNaming';

// The state of the page that more than one pane needs: the page's hooks, created once and in
// this order, the values derived from them, and the actions that join them. The main area and
// the dialog host read it whole through `usePage()`, the header and the sidebar their slices of
// it (pageSlices.ts); which dialogs are open is not held here but by the dialogs provider
// around it.
export type PageState = ReturnType<typeof usePageState>;

export function usePageState() {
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
  const dialogs = useDialogs();
  const { open: openDialog, close: closeDialog } = dialogs;
  const formScrollRef = useRef<HTMLDivElement | null>(null);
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
  const personSource = {
    vaultPath,
    vaultIndex: vault.vaultIndex,
    indexFresh: vault.indexFresh,
    personEntries: vault.personEntries,
  };
  const overview = useOverviewTarget(personSource, primarySpecialty);
  const dropRoute = useDropRouting(fileDrop.drop, dialogs.isOpen('healthJournal'));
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
    closeTarget: dialogs.targetOf('closeEpisode'),
    moveTarget: dialogs.targetOf('moveItem'),
    setMoveTarget: (target) => (target ? openDialog({ kind: 'moveItem', target }) : closeDialog('moveItem')),
    notify,
  });

  const creation = useCreationActions({
    vaultPath,
    specialties: library.specialties,
    refreshVault: vault.refreshVault,
    setMainView,
    notify,
    newEpisodeTarget: dialogs.targetOf('newEpisode'),
    newSessionTarget: dialogs.targetOf('newSession'),
    addDomainTarget: dialogs.targetOf('addDomain'),
    newCaseTarget: dialogs.targetOf('newCase'),
    linkTarget: dialogs.targetOf('linkToCase'),
    setLinkTarget: (target) => (target ? openDialog({ kind: 'linkToCase', target }) : closeDialog('linkToCase')),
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
    setShowFirstSickDayWarning: (show) =>
      show ? openDialog({ kind: 'firstSickDayWarning' }) : closeDialog('firstSickDayWarning'),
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

  const { selection, makeSelectionExt, replaceSelection, clearSelection } = useSelectionEditing({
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

  const { onSaveSettings, onSelectVaultFolder } = useSettingsActions(settingsHook, () => closeDialog('settings'));

  const openLibrary = () => {
    libraryHook.actions.openLibrary();
    openDialog({ kind: 'library' });
  };

  // The editor names the folder it saved. A person created from the form fills the form; a
  // person whose folder was renamed is followed by the open report, the selected episode, the
  // overview and, when the form holds that person, by the form's name fields.
  const onPersonSaved = (target: PersonModalTarget, folder?: string) => {
    void vault.refreshVault();
    if (!folder) return;
    if (target.fillForm) {
      void fill.afterPersonCreated(folder);
      return;
    }
    const before = target.patient;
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
  const isSaving = saving.saveState !== 'idle';
  const notes = noteTarget(vault.currentReport, form.formData);

  return {
    updater,
    form,
    settingsHook,
    cloud,
    settings,
    vaultPath,
    libraryHook,
    library,
    primarySpecialty,
    toasts,
    confirmHook,
    generation,
    pipelineRunner,
    vault,
    personSource,
    audio,
    fileDrop,
    profile,
    activeApiKey,
    appVersion,
    updateErrorDismissed,
    setUpdateErrorDismissed,
    mainView,
    setMainView,
    currentSpecialty,
    setCurrentSpecialty,
    privateMode,
    selectedEpisode,
    setSelectedEpisode,
    pendingAudio,
    setPendingAudio,
    clearRecordingRequest,
    formScrollRef,
    prompt,
    consent,
    llmApiKeys,
    existingCompanies,
    settingsForModal,
    transcriptionConfig,
    sessionDocuments,
    serverPromptWarnings,
    notify,
    counts,
    memory,
    overview,
    dropRoute,
    attachFiles,
    vaultActions,
    creation,
    saving,
    fill,
    actions,
    selection,
    makeSelectionExt,
    replaceSelection,
    clearSelection,
    onSaveSettings,
    onSelectVaultFolder,
    openLibrary,
    onPersonSaved,
    onTranscribeFile,
    vaultFiles,
    setFormData,
    isSaving,
    notes,
  };
}
