import { useDialogs } from './dialogs/dialogsContext';
import { ConsultationForm } from './ConsultationForm';
import { usePage } from './pageContext';
import { ReportPanel } from './ReportPanel';
import { FilesView } from './views';

// The main area: the consultation form with the report panel, or the files of the domain or
// session chosen in the sidebar.
export function MainArea() {
  const page = usePage();
  const { form, setFormData, existingCompanies, formScrollRef, fill, library, libraryHook, prompt } = page;
  const { serverPromptWarnings, sessionDocuments, pipelineRunner, generation, activeApiKey } = page;
  const { isSaving, privateMode, vaultPath, transcriptionConfig, onTranscribeFile, audio, setPendingAudio } = page;
  const { pendingAudio, saving, clearRecordingRequest, currentSpecialty, setCurrentSpecialty, actions } = page;
  const { makeSelectionExt, selectedEpisode, overview, mainView, setMainView, vault, notify } = page;
  const { open } = useDialogs();
  const reportStatus = vault.currentReport?.status;
  const showsFiles = mainView.type !== 'consultation';

  const reportPanel = (
    <ReportPanel
      result={generation.result}
      onResultChange={generation.setResult}
      thinking={generation.thinking}
      pipelineTrace={pipelineRunner.trace}
      currentReport={vault.currentReport}
      isSaving={isSaving}
      saveState={saving.saveState}
      loading={generation.loading}
      onNotify={notify}
      onSave={() => void saving.save()}
      onSaveAsNew={() => void saving.saveAsNew()}
      onCancelGeneration={reportStatus === 'generating' ? () => void saving.cancelGeneration() : undefined}
      onRelease={reportStatus === 'ready_for_review' ? () => void saving.release() : undefined}
      onDeleteDraft={reportStatus === 'ready_for_review' ? () => void saving.deleteDraft() : undefined}
      onFullscreen={() => open({ kind: 'fullscreenEditor' })}
      onAddReferral={() => open({ kind: 'addReferral' })}
      makeSelectionExt={makeSelectionExt}
    />
  );

  return (
    <main className="min-w-0 flex-1">
      {/* The form stays mounted, hidden, while the files of a domain or a session are shown: the
          way back to it (opening an episode after its domain) shows it as it was, rather than
          building the whole form and its editors anew. */}
      <div className="h-full" hidden={showsFiles}>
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
          onOpenTranscriptionSettings={() => open({ kind: 'settings' })}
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
          onOpenNewPerson={() => open({ kind: 'personEditor', target: { fillForm: true } })}
          onLoadPreviousConsultation={() => void fill.loadPreviousSession()}
          canLoadPreviousConsultation={selectedEpisode !== null}
          onOpenOverview={selectedEpisode ? () => overview.openForEpisode(selectedEpisode, 'pre-consult') : undefined}
          onSaveRecording={saving.saveRecording}
          onOpenNewCompany={() => open({ kind: 'newCompany' })}
          onAddReferral={() => open({ kind: 'addReferral' })}
          onAddTodo={() => open({ kind: 'addTodo' })}
        >
          {reportPanel}
        </ConsultationForm>
      </div>
      {showsFiles && (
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
  );
}
