import { useEffect } from 'react';
import { usePersonEntry } from '../hooks/usePersonEntry';
import { AttachFilesDialog, ConfirmDialog, SelectionActionHost, ToastStack } from '../components';
import { CloudCreditDialogs } from '../cloud';
import { consentMessage } from './consentText';
import { CreationPickers } from './CreationPickers';
import { insertReferral } from './flows/referralText';
import { usePage } from './pageContext';
import { nameBeforeParen } from './vaultNaming';
import type { ImportModel } from '../vault/editors/importModel';
import {
  AddCorrespondenceDialog,
  AddMedicalHistoryDialog,
  AddReferralDialog,
  AddTodoDialog,
  AskQuestionDialog,
  CalendarDialog,
  CloudAccountPanel,
  CompanyEditorDialog,
  EditCaseDialog,
  EditEpisodeDialog,
  FullscreenReportEditor,
  HealthJournalDialog,
  LibraryManagerDialog,
  LinkedEpisodesDialog,
  MemoryReviewDialog,
  MoveDialog,
  NewCompanyPrompt,
  PersonEditorDialog,
  PersonOverviewModal,
  preloadDialogs,
  PromptPreviewDialog,
  SettingsDialog,
  TimeTrackingDialog,
} from './dialogViews';
import { useDialogs } from './dialogs/dialogsContext';

// The review dialog knows three proposal states; anything else reads as ready.
function reviewStatus(status: string | null | undefined): 'ready' | 'synthesizing' | 'failed' {
  return status === 'synthesizing' || status === 'failed' ? status : 'ready';
}

// The page's modal layer: every dialog of the page, with the toasts between the editors and the
// questions. The dialogs the views open come from the dialogs provider; the questions, reviews
// and previews that a running flow raises (a confirmation, the names consent, the memory review,
// the prompt preview, the overview after a save, dropped files, the cloud's credit) are held by
// that flow's hook. The order below is the order they layer in when open together.
export function DialogHost() {
  const page = usePage();
  const { generation, activeApiKey, actions, saving, isSaving, vault, makeSelectionExt, vaultPath } = page;
  const { settingsForModal, onSaveSettings, openLibrary, appVersion, updater, cloud, library, libraryHook } = page;
  const { setFormData, onPersonSaved, vaultActions, prompt, settings, form, toasts, confirmHook, consent } = page;
  const { fill, notes, counts, memory, selection, replaceSelection, clearSelection, dropRoute, fileDrop } = page;
  const { selectedEpisode, attachFiles, overview, primarySpecialty, notify, personSource } = page;
  const { open, close, isOpen, targetOf } = useDialogs();
  const refreshVault = () => void vault.refreshVault();
  const { llm } = settings;
  // The active model profile, for the editors that fill a form from a web page.
  const importModel: ImportModel = {
    profile: settings.activeProfile,
    apiKey: activeApiKey,
    endpoint: llm.credentials[settings.activeProfile.provider]?.endpoint || null,
  };
  // The dialogs' code is loaded once the start is over, so that a click finds it in.
  useEffect(() => void preloadDialogs(), []);

  const company = targetOf('companyEditor');
  const person = targetOf('personEditor');
  const references = targetOf('episodeReferences');
  const correspondence = targetOf('correspondence');
  const history = targetOf('medicalHistory');
  const question = targetOf('askQuestion');
  const move = targetOf('moveItem');
  // The domains and episodes these dialogs offer come from the person's fresh entry, which is
  // read when they open while the cached rows (which hold none) are shown.
  const referencesEntry = usePersonEntry(personSource, references?.patient ?? null);
  const moveEntry = usePersonEntry(personSource, move?.patient ?? null);
  const openReport = (patient: string, episode: string, filename: string, specialty: string) =>
    void fill.openReport(patient, episode, filename, specialty);

  return (
    <>
      {generation.showPreview && generation.previewData && (
        <PromptPreviewDialog
          previewData={generation.previewData}
          activeApiKey={activeApiKey}
          onClose={() => generation.setShowPreview(false)}
          onGenerateReport={() => void actions.generate()}
        />
      )}

      {isOpen('fullscreenEditor') && (
        <FullscreenReportEditor
          result={generation.result}
          setResult={generation.setResult}
          loading={generation.loading}
          isSaving={isSaving}
          saveState={saving.saveState}
          currentReport={vault.currentReport}
          onSave={() => void saving.save()}
          onClose={() => close('fullscreenEditor')}
          makeSelectionExt={makeSelectionExt}
        />
      )}

      <SettingsDialog
        isOpen={isOpen('settings')}
        onClose={() => close('settings')}
        settings={settingsForModal}
        onSave={(s) => void onSaveSettings(s)}
        onOpenLibrary={() => {
          close('settings');
          openLibrary();
        }}
        appVersion={appVersion}
        updateCheckStatus={updater.checkStatus}
        updateCheckError={updater.checkError}
        updateLastCheckedAt={updater.lastCheckedAt}
        updateAvailable={updater.updateAvailable}
        updateVersion={updater.updateVersion}
        updating={updater.updating}
        onCheckForUpdate={() => void updater.checkForUpdate()}
        onInstallUpdate={() => void updater.installUpdate()}
        cloudPanel={<CloudAccountPanel cloud={cloud} />}
      />

      {company && (
        <CompanyEditorDialog
          isOpen
          company={company.company}
          vaultPath={vaultPath}
          professionTypes={library.professionTypes}
          importModel={importModel}
          onClose={() => close('companyEditor')}
          onSave={refreshVault}
          onRename={(oldName: string, newName: string) => {
            setFormData((prev) => (prev.company_name === oldName ? { ...prev, company_name: newName } : prev));
            refreshVault();
          }}
        />
      )}

      {person && (
        <PersonEditorDialog
          isOpen
          patient={person.patient ?? ''}
          vaultPath={vaultPath}
          professionTypes={library.professionTypes}
          importModel={importModel}
          onClose={() => close('personEditor')}
          onSave={(folder?: string) => onPersonSaved(person, folder)}
        />
      )}

      <CreationPickers />

      {references && (
        <LinkedEpisodesDialog
          isOpen
          onClose={() => close('episodeReferences')}
          patient={references.patient}
          specialty={references.specialty}
          episode={references.episode}
          vaultPath={vaultPath}
          patientEntry={referencesEntry}
          onChanged={refreshVault}
        />
      )}
      {correspondence && (
        <AddCorrespondenceDialog
          isOpen
          onClose={() => close('correspondence')}
          patient={correspondence.patient}
          hostSpecialty={correspondence.specialty}
          episode={correspondence.episode}
          vaultPath={vaultPath}
          specialties={library.specialties}
          onSaved={refreshVault}
        />
      )}
      {history && (
        <AddMedicalHistoryDialog
          isOpen
          onClose={() => close('medicalHistory')}
          patient={history.patient}
          hostSpecialty={history.specialty}
          episode={history.episode}
          vaultPath={vaultPath}
          onSaved={refreshVault}
        />
      )}
      <EditCaseDialog
        isOpen={isOpen('editCase')}
        target={targetOf('editCase')}
        vaultPath={vaultPath}
        onClose={() => close('editCase')}
        onSaved={refreshVault}
      />
      <MoveDialog
        isOpen={isOpen('moveItem')}
        onClose={() => close('moveItem')}
        target={move}
        personEntry={moveEntry}
        onConfirm={(choice) => void vaultActions.onConfirmMoveItem(choice)}
      />
      <EditEpisodeDialog
        isOpen={isOpen('editEpisode')}
        target={targetOf('editEpisode')}
        vaultPath={vaultPath}
        onClose={() => close('editEpisode')}
        onEpisodeRenamed={vaultActions.onEpisodeRenamed}
        onSaved={() => {
          refreshVault();
          close('editEpisode');
        }}
      />

      {isOpen('library') && (
        <LibraryManagerDialog
          isOpen
          onClose={() => close('library')}
          onSave={() => {
            void libraryHook.actions.saveLibrary();
            close('library');
          }}
          lastImportResult={libraryHook.lastImportResult}
          tempLibrary={libraryHook.tempLibrary}
          setEditingSnippetId={libraryHook.setEditingSnippetId}
          setEditingTemplateId={libraryHook.setEditingTemplateId}
          setEditingPipelineId={libraryHook.setEditingPipelineId}
          actions={libraryHook.actions}
          modelProfileOptions={llm.profiles.map((profile) => ({ id: profile.id, name: profile.name }))}
          onUseServerPrompt={(hosted) =>
            prompt.setActiveServerPrompt({
              promptId: hosted.prompt_id,
              model: hosted.model,
              variables: hosted.variables,
              bodyOnlyVariables: hosted.body_only_variables,
            })
          }
          activeServerPromptId={prompt.activeServerPrompt?.promptId ?? null}
        />
      )}

      {question && (
        <AskQuestionDialog
          isOpen
          onClose={() => close('askQuestion')}
          scope={question.scope}
          scopeLabel={question.scopeLabel}
          vaultPath={vaultPath}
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
        isOpen={isOpen('firstSickDayWarning')}
        title="First Sick Day Not Set"
        message={`No first sick day date is set. The report date (${form.formData.date}) will be used as the episode date.\n\nThis may create a separate episode instead of grouping with existing sessions.\n\nDo you want to continue?`}
        confirmLabel="Continue"
        cancelLabel="Go Back"
        onConfirm={() => {
          close('firstSickDayWarning');
          void saving.store();
        }}
        onCancel={() => close('firstSickDayWarning')}
      />

      {isOpen('newCompany') && (
        <NewCompanyPrompt
          vaultPath={vaultPath}
          onClose={() => close('newCompany')}
          onCreated={(name) => {
            refreshVault();
            setFormData((prev) => ({ ...prev, company_name: name }));
            close('newCompany');
            open({ kind: 'companyEditor', target: { company: name } });
          }}
        />
      )}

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
        isOpen={isOpen('addTodo')}
        vaultPath={vaultPath || undefined}
        patientFolderName={notes.patientFolderName}
        source={notes.source}
        onClose={() => close('addTodo')}
        onAdded={() => {
          if (notes.patientFolderName) void counts.recount(notes.patientFolderName, 'todos');
        }}
      />
      <AddReferralDialog
        isOpen={isOpen('addReferral')}
        vaultPath={vaultPath || undefined}
        patientFolderName={notes.patientFolderName}
        source={notes.source}
        onClose={() => close('addReferral')}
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
        isOpen={isOpen('calendar')}
        vaultPath={vaultPath}
        onClose={() => close('calendar')}
        onOpenReport={(patient, episode, filename, specialty) => {
          close('calendar');
          openReport(patient, episode, filename, specialty);
        }}
      />
      <AttachFilesDialog
        paths={dropRoute.attachPaths}
        suggested={selectedEpisode}
        personSource={personSource}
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
          openReport(patient, episode, filename, specialty);
        }}
        onExtractWorkCapacity={memory.onExtractWorkCapacity}
      />
      <TimeTrackingDialog
        isOpen={isOpen('timeTracking')}
        vaultPath={vaultPath}
        onClose={() => close('timeTracking')}
        onNotify={notify}
      />
      <HealthJournalDialog
        isOpen={isOpen('healthJournal')}
        vaultPath={vaultPath}
        target={selectedEpisode}
        pendingAttachment={dropRoute.journalAttachment}
        onAttachmentHandled={fileDrop.clearDrop}
        onClose={() => close('healthJournal')}
        onNotify={notify}
      />
    </>
  );
}
