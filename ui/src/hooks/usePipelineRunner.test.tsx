// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  createDefaultFormData,
  dutchPipelines,
  presetLibrary,
  setPrivacyMode,
  type LlmSettings,
  type Pipeline,
} from '../foundation';
import { startFakeOllama, hostPerFile, type FakeOllama } from '../testing';
import { usePipelineRunner, type RunPipelineArgs } from './usePipelineRunner';

hostPerFile();
let ollama: FakeOllama;
beforeAll(async () => {
  ollama = await startFakeOllama();
  setPrivacyMode('protected');
});
afterAll(() => ollama.close());

const REPORT = [
  '# Consultation',
  '',
  '## Beschouwing',
  '[P001] reports low mood.',
  '',
  '## Beleid & Terugkoppeling',
  '[P001] heeft een depressie en gebruikt sertraline.',
  '',
  '## Vragen volgende keer',
  '- Hoe gaat het werk?',
].join('\n');

function args(pipeline: Pipeline): RunPipelineArgs {
  const llmSettings: LlmSettings = {
    activeProfileId: 'local',
    credentials: { ollama: { apiKey: ollama.url } },
    profiles: [
      { id: 'local', name: 'Local', provider: 'ollama', model: 'llama3.2:latest', maxTokens: 512, temperature: 0.4 },
    ],
  };
  return {
    pipeline,
    template: { name: 'Standard', content: 'Report on {{patient_name}}.' },
    snippets: presetLibrary.snippets ?? [],
    formData: { ...createDefaultFormData(), patient_name: 'Eva Smit', company_name: 'Tuin BV' },
    systemPrompt: 'You are a scribe.',
    llmSettings,
    templates: [],
  };
}

const preset = dutchPipelines.find((p) => p.name === 'Report + Beleid Term Check') as Pipeline;

describe('the report pipeline "Report + Beleid Term Check"', () => {
  it('returns the whole report with only its policy section rewritten', async () => {
    ollama.reply(REPORT);
    ollama.reply('1. depressie — "…heeft een depressie…" — psychische klachten');
    ollama.reply('[P001] heeft psychische klachten en is onder behandeling.');
    const { result, unmount } = renderHook(() => usePipelineRunner());
    let text: string | null = null;
    await act(async () => {
      text = await result.current.runPipeline(args(preset));
    });
    expect(result.current.status.error).toBe('');
    expect(text).toBe(
      REPORT.replace(
        '[P001] heeft een depressie en gebruikt sertraline.\n',
        '[P001] heeft psychische klachten en is onder behandeling.',
      ).replaceAll('[P001]', 'Eva Smit'),
    );
    // Step 2 read the section from the report; step 3 read it from the original, not from the list.
    const [, check, rewrite] = ollama.chats
      .slice(-3)
      .map((c) => c.messages.find((m) => m.role === 'user')?.content ?? '');
    expect(check).toContain('[P001] heeft een depressie en gebruikt sertraline.');
    expect(check).not.toContain('{{medical_jargon}}');
    expect(rewrite).toContain('Original section:\n[P001] heeft een depressie en gebruikt sertraline.');
    expect(rewrite).not.toContain('not found]');
    expect(result.current.trace?.steps.map((s) => s.stepId)).toEqual(['generate', 'check-terms', 'rewrite']);
    expect(result.current.status).toMatchObject({ running: false, currentStepName: 'Done' });
    unmount();
  });

  it('keeps the first report when the check finds nothing', async () => {
    ollama.reply(REPORT);
    ollama.reply('NO_ISSUES_FOUND');
    const { result, unmount } = renderHook(() => usePipelineRunner());
    let text: string | null = null;
    await act(async () => {
      text = await result.current.runPipeline(args(preset));
    });
    expect(text).toBe(REPORT.replaceAll('[P001]', 'Eva Smit'));
    expect(result.current.trace?.steps.map((s) => [s.stepId, s.skippedRemaining])).toEqual([
      ['generate', false],
      ['check-terms', true],
    ]);
    unmount();
  });

  it('fails a step that names a missing profile and keeps the steps done in the trace', async () => {
    ollama.reply(REPORT);
    const broken: Pipeline = {
      ...preset,
      steps: [preset.steps[0], { ...preset.steps[1], modelProfileId: 'gone' }],
    };
    const { result, unmount } = renderHook(() => usePipelineRunner());
    let text: string | null = 'x';
    await act(async () => {
      text = await result.current.runPipeline(args(broken));
    });
    expect(text).toBeNull();
    expect(result.current.status.error).toBe(
      'No model profile found for step "Check Medical Terms". Configure a profile in Settings or remove the modelProfileId from the step.',
    );
    expect(result.current.trace?.steps).toHaveLength(1);
    unmount();
  });
});
