import { useCallback, useState } from 'react';
import {
  errorText,
  guardedInvoke,
  hydrateTemplate,
  pseudonymizeFormData,
  restoreFormPseudonyms,
  splitThinking,
  type ConsultationFormData,
  type LlmSettings,
  type ModelProfile,
  type Pipeline,
  type Snippet,
  type Template,
} from '../foundation';
import { fillStepPlaceholders } from '../foundation/markdownSections';
import { completionArgs } from '../foundation/modelCall';
import { pipelineFinalText, type PipelineTrace, type PipelineTraceStep, type RanStep } from '../foundation/pipelineRun';
import { buildPrompts, type PromptTemplate } from '../foundation/reportPrompts';

// Runs a library pipeline in place of a single report request: each step is its own request on
// its own model profile, fed with the previous step's output, and the run is kept as a trace.

export interface PipelineStatus {
  running: boolean;
  currentStep: number;
  totalSteps: number;
  currentStepName: string;
  error: string;
}

export interface RunPipelineArgs {
  pipeline: Pipeline;
  template: PromptTemplate | null | undefined;
  snippets: Snippet[];
  formData: ConsultationFormData;
  systemPrompt: string;
  llmSettings: LlmSettings;
  templates: Template[];
}

export interface UsePipelineRunnerResult {
  status: PipelineStatus;
  result: string;
  thinking: string;
  trace: PipelineTrace | null;
  runPipeline: (args: RunPipelineArgs) => Promise<string | null>;
  clearPipeline: () => void;
}

const IDLE: PipelineStatus = { running: false, currentStep: 0, totalSteps: 0, currentStepName: '', error: '' };

export function stepProfile(settings: LlmSettings, modelProfileId: string | undefined): ModelProfile | undefined {
  if (modelProfileId) return settings.profiles.find((p) => p.id === modelProfileId);
  return settings.profiles.find((p) => p.id === settings.activeProfileId) ?? settings.profiles[0];
}

export function usePipelineRunner(): UsePipelineRunnerResult {
  const [status, setStatus] = useState<PipelineStatus>(IDLE);
  const [result, setResult] = useState('');
  const [thinking, setThinking] = useState('');
  const [trace, setTrace] = useState<PipelineTrace | null>(null);

  const runPipeline = useCallback(async (args: RunPipelineArgs): Promise<string | null> => {
    const { pipeline, llmSettings, snippets, templates } = args;
    const steps = pipeline.steps ?? [];
    const total = steps.length;
    if (total === 0) {
      setStatus({ ...IDLE, error: 'Pipeline has no steps.' });
      return null;
    }
    setResult('');
    setThinking('');
    setTrace(null);
    setStatus({ running: true, currentStep: 1, totalSteps: total, currentStepName: steps[0].name, error: '' });

    const started = Date.now();
    const done: PipelineTraceStep[] = [];
    try {
      const realPerson = args.formData.patient_name;
      const realCompany = args.formData.company_name;
      const form = pseudonymizeFormData(args.formData);
      const report = buildPrompts(
        { systemPrompt: args.systemPrompt, template: args.template, snippets, templates },
        form,
      );
      const ran: RanStep[] = [];
      let previous = '';
      let first = '';
      let reasoning = '';
      for (let k = 0; k < total; k++) {
        const step = steps[k];
        const stepStarted = Date.now();
        setStatus({ running: true, currentStep: k + 1, totalSteps: total, currentStepName: step.name, error: '' });
        const profile = stepProfile(llmSettings, step.modelProfileId);
        if (!profile) {
          throw new Error(
            `No model profile found for step "${step.name}". Configure a profile in Settings or remove the modelProfileId from the step.`,
          );
        }
        const credential = llmSettings.credentials[profile.provider];
        if (!credential?.apiKey) {
          throw new Error(
            `No API key found for provider "${profile.provider}" (used by step "${step.name}"). Add it in Settings.`,
          );
        }
        const context = { input: previous, original: first, ...report };
        const systemPrompt = hydrateTemplate(
          fillStepPlaceholders(step.systemPrompt, context),
          snippets,
          form,
          templates,
        );
        const userPrompt = hydrateTemplate(
          fillStepPlaceholders(step.userPromptTemplate, context),
          snippets,
          form,
          templates,
        );
        const answer = await guardedInvoke(
          'generate_report',
          completionArgs(
            { ...profile, apiKey: credential.apiKey, endpoint: credential.endpoint },
            systemPrompt,
            userPrompt,
          ),
          { mustNotContain: [realPerson, realCompany] },
        );
        const split = splitThinking(answer);
        if (split.thinking) reasoning += `\n\n--- Step ${k + 1}: ${step.name} ---\n${split.thinking}`;
        const stopped = Boolean(step.stopIf) && split.content.includes(step.stopIf as string);
        done.push({
          stepId: step.id,
          stepName: step.name,
          modelUsed: profile.name,
          output: split.content,
          skippedRemaining: stopped,
          durationMs: Date.now() - stepStarted,
        });
        ran.push({ step, output: split.content, stopped });
        previous = split.content;
        if (k === 0) first = split.content;
        if (stopped) break;
      }
      const finalText = restoreFormPseudonyms(pipelineFinalText(ran), realPerson, realCompany);
      setResult(finalText);
      setThinking(restoreFormPseudonyms(reasoning.trim(), realPerson, realCompany));
      setTrace({ pipelineName: pipeline.name, steps: done, totalDurationMs: Date.now() - started });
      setStatus({ running: false, currentStep: ran.length, totalSteps: total, currentStepName: 'Done', error: '' });
      return finalText;
    } catch (e) {
      setTrace({ pipelineName: pipeline.name, steps: done, totalDurationMs: Date.now() - started });
      setStatus({ running: false, currentStep: 0, totalSteps: total, currentStepName: '', error: errorText(e) });
      return null;
    }
  }, []);

  const clearPipeline = useCallback(() => {
    setStatus(IDLE);
    setResult('');
    setThinking('');
    setTrace(null);
  }, []);

  return { status, result, thinking, trace, runPipeline, clearPipeline };
}
