// @vitest-environment happy-dom
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { getEpisodeReportsMetadata, getReportContent, type ReportLocation } from '../commands';
import { createDefaultFormData, promptHash, setPrivacyMode, type ConsultationFormData } from '../foundation';
import { startFakeOllama, hostPerFile, type FakeOllama } from '../testing';
import { useReportGeneration, type ReportRequest } from './useReportGeneration';
import { useVaultIndex } from './useVaultIndex';

const suite = hostPerFile();
let ollama: FakeOllama;
beforeAll(async () => {
  ollama = await startFakeOllama();
  setPrivacyMode('protected');
});
afterAll(() => ollama.close());

const DOMAIN = 'Occupational Medicine';

function form(changes: Partial<ConsultationFormData> = {}): ConsultationFormData {
  return {
    ...createDefaultFormData('Dr. Vos', ''),
    patient_name: 'Lotte Jansen',
    date_of_birth: '1985-04-12',
    company_name: 'Bakkerij Zon',
    date: '2026-03-02',
    first_sick_day_date: '2026-02-01',
    transcription: 'Lotte Jansen works at Bakkerij Zon and has back pain.',
    ...changes,
  };
}

function request(changes: Partial<ReportRequest> = {}): ReportRequest {
  return {
    provider: 'ollama',
    model: 'llama3.2:latest',
    apiKey: ollama.url,
    maxTokens: 512,
    temperature: 0.5,
    profileName: 'Local',
    systemPrompt: 'You write reports in {{Language}}.',
    template: { name: 'Standard', content: '# Report for {{patient_name}}\n\n{{transcription}}' },
    snippets: [],
    templates: [],
    formData: form(),
    vaultPath: suite.vaultPath,
    specialty: DOMAIN,
    ...changes,
  };
}

describe('report generation', () => {
  it('sends pseudonymised prompts, splits the reasoning and restores the names', async () => {
    ollama.reply('<think>Consider [P001] first.</think># Report\n\n[P001] of [C001] may work 4 hours.');
    const { result, unmount } = renderHook(() => useReportGeneration(DOMAIN));
    let text: string | null = null;
    await act(async () => {
      text = await result.current.generateReport(request());
    });
    expect(text).toBe('# Report\n\nLotte Jansen of Bakkerij Zon may work 4 hours.');
    expect(result.current.thinking).toBe('Consider Lotte Jansen first.');
    expect(result.current.status).toBe('done');

    const user = ollama.lastPrompt('user') ?? '';
    const system = ollama.lastPrompt('system') ?? '';
    expect(user).toBe('# Report for [P001]\n\n[P001] works at [C001] and has back pain.');
    expect(system).toBe('You write reports in Dutch.');
    expect(result.current.generationStamp).toEqual({
      module: 'core',
      promptHash: await promptHash(system, user),
      modelProfile: 'Local (ollama/llama3.2:latest)',
    });

    let saved = false;
    await act(async () => {
      saved = await result.current.saveToVault(form(), suite.vaultPath, DOMAIN);
    });
    expect(saved).toBe(true);
    const reports = await getEpisodeReportsMetadata({
      patient: 'Lotte Jansen (1985-04-12)',
      episode: 'Episode_2026-02-01',
      specialty: DOMAIN,
      vaultPath: suite.vaultPath,
    });
    expect(reports.filter((r) => r.report_type === 'consultation')).toHaveLength(1);
    unmount();
  });

  it('drops the answer of a cancelled generation', async () => {
    ollama.reply({
      delayMs: 1500,
      body: { model: 'llama3.2:latest', message: { role: 'assistant', content: 'Late answer' }, done: true },
    });
    const { result, unmount } = renderHook(() => useReportGeneration(DOMAIN));
    let pending: Promise<string | null> = Promise.resolve(null);
    act(() => {
      pending = result.current.generateReport(request());
    });
    // Cancelled while the request is with the model: its answer must not appear.
    await waitFor(() => expect(result.current.status).toBe('receiving'));
    act(() => result.current.cancelForegroundGeneration());
    await act(async () => {
      expect(await pending).toBeNull();
    });
    expect(result.current.result).toBe('');
    expect(result.current.status).toBe('idle');
    unmount();
  });

  it('starts a background job whose report arrives later with its event, and the vault index reloads', async () => {
    ollama.reply('Background report on [P001].');
    const vault = renderHook(() => useVaultIndex(suite.vaultPath, () => undefined, DOMAIN));
    const { result, unmount } = renderHook(() => useReportGeneration(DOMAIN));
    const f = form({
      patient_name: 'Sem de Wit',
      date_of_birth: '1990-01-01',
      first_sick_day_date: '',
      date: '2026-03-03',
    });
    let started = false;
    await act(async () => {
      started = await result.current.generateInBackground(
        request({ formData: f, template: { content: 'Write for {{patient_name}}' } }),
      );
    });
    expect(result.current.error).toBe('');
    expect(started).toBe(true);

    const done = await suite.host.waitForEvent<ReportLocation>(
      'report-generation-updated',
      (p) => p.patient === 'Sem de Wit (1990-01-01)',
    );
    await waitFor(
      async () => {
        const text = await getReportContent({ ...done, vaultPath: suite.vaultPath });
        expect(text).toContain('Background report on Sem de Wit.');
      },
      { timeout: 15_000 },
    );
    expect(ollama.lastPrompt('user')).toBe('Write for [P001]');
    await waitFor(() => expect(Object.keys(vault.result.current.vaultIndex)).toContain('Sem de Wit (1990-01-01)'), {
      timeout: 10_000,
    });
    expect(done.episode).toBe('Episode_2026-03-03');
    unmount();
    vault.unmount();
  });

  it('refuses a background job without a person before anything is written', async () => {
    const { result, unmount } = renderHook(() => useReportGeneration(DOMAIN));
    let started = true;
    await act(async () => {
      started = await result.current.generateInBackground(request({ formData: form({ patient_name: '' }) }));
    });
    expect(started).toBe(false);
    expect(result.current.error).toBe('Person Name and Date are required to dispatch a background report.');
    unmount();
  });
});
