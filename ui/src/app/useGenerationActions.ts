import { useCallback } from 'react';
import { useLatest } from '../hooks/useLatest';
import { isCloudProvider } from '../foundation/guard';
import { splitThinking } from '../foundation/thinking';
import type { ActiveServerPrompt, LlmSettings, ModelProfile, Pipeline, Snippet, Template } from '../foundation/types';
import type { CloudAccountState } from '../hooks/useCloudAccount';
import type { UseConsultationFormResult } from '../hooks/useConsultationForm';
import type { UsePipelineRunnerResult } from '../hooks/usePipelineRunner';
import type { ReportRequest, UseReportGenerationResult } from '../hooks/useReportGeneration';
import type { UseVaultIndexResult } from '../hooks/useVaultIndex';
import { chooseTemplate, detectionContent, selectedTemplate } from './promptChoice';
import type { ComposerBlock, PromptMode } from './types';

export interface GenerationDeps {
  form: UseConsultationFormResult;
  generation: UseReportGenerationResult;
  pipelineRunner: UsePipelineRunnerResult;
  vault: UseVaultIndexResult;
  cloud: CloudAccountState;
  profile: ModelProfile;
  apiKey: string;
  llm: LlmSettings;
  systemPrompt: string;
  templates: Template[];
  snippets: Snippet[];
  pipelines: Pipeline[];
  selectedTemplateId: string;
  promptMode: PromptMode;
  composerBlocks: ComposerBlock[];
  selectedPipelineId: string | null;
  activeServerPrompt: ActiveServerPrompt | null;
  vaultPath: string;
  currentSpecialty: string;
  privateMode: boolean;
  // The private person folder for a background job (may create it).
  privateFolder: () => Promise<string>;
  // Stores the pending recording for the job's person, episode and domain.
  storePendingRecording: () => Promise<boolean>;
  resetPrivateFields: () => void;
}

// What a report request sends and when: a hosted prompt, a pipeline or one model call, in the
// foreground or as a background job, and the preview of it.
export function useGenerationActions(d: GenerationDeps) {
  const depsRef = useLatest(d);

  const profileValues = useCallback(() => {
    const { profile, apiKey, llm } = depsRef.current;
    return {
      provider: profile.provider,
      model: profile.model,
      apiKey,
      profileName: profile.name,
      maxTokens: profile.maxTokens,
      temperature: profile.temperature,
      thinking: profile.thinking ?? null,
      effort: profile.effort ?? null,
      extendedContext: profile.extendedContext ?? null,
      endpoint: llm.credentials[profile.provider]?.endpoint || null,
    };
  }, [depsRef]);

  const sessionDetection = useCallback(() => {
    const { promptMode, composerBlocks, templates, snippets, selectedTemplateId } = depsRef.current;
    return detectionContent(promptMode, composerBlocks, templates, snippets, selectedTemplateId);
  }, [depsRef]);

  const generate = useCallback(async () => {
    const c = depsRef.current;
    if (!c.cloud.ensureCredit()) return;
    const values = profileValues();

    if (c.activeServerPrompt && c.profile.provider === 'mavrel-cloud') {
      c.vault.setCurrentReport(null);
      c.pipelineRunner.clearPipeline();
      await c.generation.generateReport({
        ...values,
        systemPrompt: '',
        template: { name: c.activeServerPrompt.promptId, content: '' },
        snippets: [],
        templates: [],
        formData: c.form.formData,
        serverPrompt: c.activeServerPrompt,
      });
      void c.cloud.refresh();
      return;
    }

    c.vault.setCurrentReport(null);
    const choice = chooseTemplate(c.promptMode, c.composerBlocks, c.templates, c.snippets, c.selectedTemplateId);
    if ('error' in choice) {
      c.generation.setError(choice.error);
      return;
    }
    const { template } = choice;
    c.pipelineRunner.clearPipeline();

    const request: ReportRequest = {
      ...values,
      systemPrompt: c.systemPrompt,
      template,
      snippets: c.snippets,
      templates: c.templates,
      formData: c.form.formData,
      promptId: c.profile.promptId ?? null,
    };
    const followUps = (consultation: string) =>
      c.generation.dispatchSessionDocuments({
        ...request,
        template: { ...template, content: sessionDetection() },
        consultation,
        vaultPath: c.vaultPath || '',
        specialty: c.currentSpecialty,
      });

    const pipeline =
      c.promptMode === 'template' && c.selectedPipelineId
        ? c.pipelines.find((p) => p.id === c.selectedPipelineId)
        : undefined;
    if (pipeline) {
      const text = await c.pipelineRunner.runPipeline({
        pipeline,
        template,
        snippets: c.snippets,
        formData: c.form.formData,
        systemPrompt: c.systemPrompt,
        llmSettings: c.llm,
        templates: c.templates,
      });
      if (text !== null) {
        const { thinking, content } = splitThinking(text);
        c.generation.setThinking(thinking);
        c.generation.setResult(content);
        c.generation.setGenerationStamp(null);
        c.generation.setStatus('done');
        void followUps(text);
      } else {
        c.generation.setError(depsRef.current.pipelineRunner.status.error);
      }
      void c.cloud.refresh();
      return;
    }

    const text = await c.generation.generateReport(request);
    if (text !== null) void followUps(text);
    void c.cloud.refresh();
  }, [depsRef, profileValues, sessionDetection]);

  const preview = useCallback(async () => {
    const c = depsRef.current;
    const usable = isCloudProvider(c.profile.provider) && c.activeServerPrompt !== null;
    let template: Template | null;
    if (c.promptMode === 'composer') {
      if (c.composerBlocks.length === 0 && !usable) return;
      const choice = chooseTemplate('composer', c.composerBlocks, c.templates, c.snippets, c.selectedTemplateId);
      template =
        'template' in choice ? choice.template : { id: '__server_prompt__', name: '', content: '', categories: [] };
    } else {
      template = selectedTemplate(c.templates, c.selectedTemplateId);
      if (!template) {
        if (!usable) return;
        template = { id: '__server_prompt__', name: '', content: '', categories: [] };
      }
    }
    const pipeline =
      c.promptMode === 'template' && c.selectedPipelineId
        ? c.pipelines.find((p) => p.id === c.selectedPipelineId)
        : undefined;
    await c.generation.previewReport({
      ...profileValues(),
      systemPrompt: c.systemPrompt,
      template,
      snippets: c.snippets,
      templates: c.templates,
      formData: c.form.formData,
      promptId: c.profile.promptId ?? null,
      serverPrompt: c.activeServerPrompt,
      sessionDocDetectionContent: sessionDetection(),
      pipeline: pipeline ? { name: pipeline.name, stepCount: pipeline.steps.length } : null,
    });
  }, [depsRef, profileValues, sessionDetection]);

  const generateInBackground = useCallback(async () => {
    const c = depsRef.current;
    if (!c.cloud.ensureCredit()) return;
    const choice = chooseTemplate(c.promptMode, c.composerBlocks, c.templates, c.snippets, c.selectedTemplateId);
    if ('error' in choice) {
      c.generation.setError(choice.error);
      return;
    }
    let formData = c.form.formData;
    if (c.privateMode) {
      try {
        const folder = await c.privateFolder();
        formData = { ...formData, patient_name: folder, date_of_birth: '' };
      } catch (e) {
        c.generation.setError(String(e));
        return;
      }
    }
    const dispatched = await c.generation.generateInBackground({
      ...profileValues(),
      systemPrompt: c.systemPrompt,
      template: choice.template,
      snippets: c.snippets,
      templates: c.templates,
      formData,
      promptId: c.profile.promptId ?? null,
      vaultPath: c.vaultPath || '',
      specialty: c.currentSpecialty,
      sessionDocDetectionContent: sessionDetection(),
    });
    if (!dispatched) return;
    await c.storePendingRecording();
    c.form.clearAll();
    c.generation.clearResult();
    if (c.privateMode) c.resetPrivateFields();
  }, [depsRef, profileValues, sessionDetection]);

  return { generate, preview, generateInBackground };
}
