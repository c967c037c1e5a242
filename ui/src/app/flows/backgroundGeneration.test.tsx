// @vitest-environment happy-dom
import { existsSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { getReportContent, type ReportLocation } from '../../commands';
import { localDateKey } from '../../foundation/calendarDates';
import type { ConsultationFormData, LlmSettings, ModelProfile } from '../../foundation/types';
import type { CloudAccountState } from '../../hooks/useCloudAccount';
import { useConsultationForm } from '../../hooks/useConsultationForm';
import { usePipelineRunner } from '../../hooks/usePipelineRunner';
import { useReportGeneration } from '../../hooks/useReportGeneration';
import { useVaultIndex } from '../../hooks/useVaultIndex';
import { startFakeOllama, hostPerFile, type FakeOllama } from '../../testing';
import { useGenerationActions } from '../useGenerationActions';
import { useReportSaving } from '../useReportSaving';
import { scratchFolder } from '../../testing/scratchFolder';

const suite = hostPerFile();
let ollama: FakeOllama;
beforeAll(async () => {
  ollama = await startFakeOllama();
});
afterAll(() => ollama.close());
afterEach(cleanup);

const DOMAIN = 'Occupational Medicine';
// Only the credit check of the cloud account is used by a background dispatch.
const cloud = { ensureCredit: () => true, refresh: async () => undefined } as unknown as CloudAccountState;

function audioFile(): string {
  const path = join(scratchFolder('mv-take-'), 'take.ogg');
  writeFileSync(path, 'audio bytes');
  return path;
}

function mount(pending: string | null) {
  const toasts: string[] = [];
  const profile: ModelProfile = {
    id: 'local',
    name: 'Local',
    provider: 'ollama',
    model: 'llama3.2:latest',
    maxTokens: 512,
    temperature: 0.5,
  };
  const llm: LlmSettings = {
    activeProfileId: 'local',
    profiles: [profile],
    credentials: { ollama: { apiKey: ollama.url } },
  };
  const r = renderHook(() => {
    const form = useConsultationForm();
    const generation = useReportGeneration(DOMAIN);
    const vault = useVaultIndex(suite.vaultPath, generation.setError, DOMAIN);
    const pipelineRunner = usePipelineRunner();
    const [pendingAudio, setPendingAudio] = useState<string | null>(pending);
    const [clears, setClears] = useState(0);
    const saving = useReportSaving({
      form,
      generation,
      vault,
      vaultPath: suite.vaultPath,
      privateMode: false,
      currentSpecialty: DOMAIN,
      pendingAudio,
      setPendingAudio,
      raiseClearRecording: () => setClears((n) => n + 1),
      setShowFirstSickDayWarning: () => undefined,
      notify: (m) => toasts.push(m),
      recount: async () => undefined,
      onStored: () => undefined,
      deleteReport: vault.deleteReport,
    });
    const actions = useGenerationActions({
      form,
      generation,
      pipelineRunner,
      vault,
      cloud,
      profile,
      apiKey: ollama.url,
      llm,
      systemPrompt: 'You write reports.',
      templates: [
        { id: 't1', name: 'Standard', content: '# Report for {{patient_name}}\n\n{{transcription}}', categories: [] },
      ],
      snippets: [],
      pipelines: [],
      selectedTemplateId: 't1',
      promptMode: 'template',
      composerBlocks: [],
      selectedPipelineId: null,
      activeServerPrompt: null,
      vaultPath: suite.vaultPath,
      currentSpecialty: DOMAIN,
      privateMode: false,
      privateFolder: () => saving.personFolderForSave(form.formData),
      storePendingRecording: saving.storeRecordingForJob,
      resetPrivateFields: () => undefined,
    });
    return { form, generation, actions, pendingAudio, clears };
  });
  return { ...r, toasts };
}

const filled: Partial<ConsultationFormData> = {
  nameCompanyDoctor: 'Dr. Vos',
  supervisor: 'Mr. Baas',
  Language: 'English',
  date: '2026-04-02',
  patient_name: 'Kees Smit',
  date_of_birth: '1971-11-11',
  company_name: 'Haven BV',
  first_sick_day_date: '2026-03-30',
  transcription: 'Kees has knee pain.',
  doctor_input: 'Advice: rest.',
};

describe('generating in the background', () => {
  it('dispatches the job, stores the pending recording in its episode, then starts a fresh form that keeps the professional and supervisor', async () => {
    const patient = 'Kees Smit (1971-11-11)';
    ollama.reply('# Report\n\nBackground text.');
    const { result } = mount(audioFile());
    await act(() => result.current.form.setFormData((prev) => ({ ...prev, ...filled })));
    // The professional and supervisor are typed into the form, which remembers them.
    await act(() => {
      result.current.form.handleInputChange({ target: { name: 'nameCompanyDoctor', value: 'Dr. Vos' } });
      result.current.form.handleInputChange({ target: { name: 'supervisor', value: 'Mr. Baas' } });
    });
    await act(() => result.current.generation.setResult('A draft in the panel'));
    await act(() => result.current.actions.generateInBackground());

    const recordings = join(suite.vaultPath, patient, DOMAIN, 'Episode_2026-03-30', 'Recordings');
    expect(existsSync(recordings) ? readdirSync(recordings).filter((n) => n.endsWith('.ogg')) : []).toHaveLength(1);
    expect(result.current.pendingAudio).toBeNull();
    expect(result.current.clears).toBe(1);
    const f = result.current.form.formData;
    expect({ doctor: f.nameCompanyDoctor, supervisor: f.supervisor, language: f.Language, date: f.date }).toEqual({
      doctor: 'Dr. Vos',
      supervisor: 'Mr. Baas',
      language: 'Dutch',
      date: localDateKey(new Date()),
    });
    expect([
      f.patient_name,
      f.date_of_birth,
      f.company_name,
      f.first_sick_day_date,
      f.transcription,
      f.doctor_input,
    ]).toEqual(['', '', '', '', '', '']);
    expect(result.current.generation.result).toBe('');

    const done = await suite.host.waitForEvent<ReportLocation>(
      'report-generation-updated',
      (p) => p.patient === patient,
    );
    await waitFor(
      async () => expect(await getReportContent({ ...done, vaultPath: suite.vaultPath })).toContain('Background text.'),
      { timeout: 15_000 },
    );
  });

  it('a recording that cannot be stored after the dispatch is let go of with a message, not kept for the next person', async () => {
    ollama.reply('# Report\n\nSecond.');
    const { result, toasts } = mount('/nowhere/take.ogg');
    await act(() => result.current.form.setFormData((prev) => ({ ...prev, ...filled, patient_name: 'Lies Smit' })));
    await act(() => result.current.actions.generateInBackground());
    expect(result.current.pendingAudio).toBeNull();
    expect(result.current.form.formData.patient_name).toBe('');
    expect(toasts.some((t) => t.startsWith('The recording could not be stored with the background report'))).toBe(true);
  });
});
