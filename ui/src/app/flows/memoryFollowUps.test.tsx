// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { saveEpisodeMetadata, savePatientMetadata, saveReport } from '../../commands';
import { getMemoryProposal, getPatientMemory, saveMemoryProposal } from '../../foundation/patientMemory';
import { startFakeOllama, hostPerFile, quietConsole, type FakeOllama } from '../../testing';
import { useMemoryFollowUps, type MemoryFollowUpsDeps } from './useMemoryFollowUps';

const suite = hostPerFile();
let ollama: FakeOllama;
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-01-10';

beforeAll(async () => {
  ollama = await startFakeOllama();
});
afterAll(async () => {
  await ollama.close();
});

async function fileReport(
  patient: string,
  reportType = 'consultation',
  content = '# Consult\n\nWorks 4 hours a day.',
): Promise<string> {
  await saveEpisodeMetadata({
    patient,
    episode: EPISODE,
    specialty: DOMAIN,
    firstSickDayDate: '2026-01-10',
    isPreventative: false,
    vaultPath: suite.vaultPath,
  });
  return saveReport({
    title: 'Consult',
    content,
    reportType,
    patientName: patient,
    episodeName: EPISODE,
    specialty: DOMAIN,
    vaultPath: suite.vaultPath,
  });
}

function mount(overrides: Partial<MemoryFollowUpsDeps> = {}) {
  const errors: string[] = [];
  const deps: MemoryFollowUpsDeps = {
    vaultPath: suite.vaultPath,
    useCaseMemory: true,
    profile: {
      provider: 'ollama',
      model: 'llama3',
      apiKey: ollama.url,
      maxTokens: 1000,
      temperature: 0.2,
      name: 'Local',
    },
    cloudEndpoint: '',
    setError: (m) => errors.push(m),
    ...overrides,
  };
  return { ...renderHook(() => useMemoryFollowUps(deps)), errors };
}

const proposalInput = (patient: string, file: string) => ({
  patient,
  reportMarkdown: '# Consult\n\nBack pain improving.',
  reportDate: '2026-01-12',
  companyName: 'Bakkerij Zon',
  sourceSpecialty: DOMAIN,
  sourceEpisode: EPISODE,
  sourceReport: file,
});

describe('person memory', () => {
  it('proposes an update after a store and approving it writes the memory and removes the proposal', async () => {
    const person = 'Anna Berg (1980-01-01)';
    const file = await fileReport(person);
    const { result } = mount();
    ollama.reply('## Chronology\n- Back pain (2026-01-12)');
    await act(() => result.current.proposeMemory(proposalInput(person, file)));
    const ready = await getMemoryProposal(person, suite.vaultPath);
    expect(ready).toMatchObject({
      status: 'ready',
      proposed: '## Chronology\n- Back pain (2026-01-12)',
      source_report: file,
      module: 'core',
      model_profile: expect.any(String),
    });

    await act(() => result.current.onSelectMemoryProposal(person));
    expect(result.current.review).toMatchObject({ patient: person, current: null });
    await act(() => result.current.onApprove('## Chronology\n- Edited by hand'));
    expect(result.current.review).toBeNull();
    expect(await getPatientMemory(person, suite.vaultPath)).toContain('Edited by hand');
    expect(await getMemoryProposal(person, suite.vaultPath)).toBeNull();
  });

  it('a failed synthesis is stored as failed; retry makes it ready; skip removes it and leaves the memory', async () => {
    quietConsole('error'); // the failed synthesis is logged
    const person = 'Kees Dam (1975-03-03)';
    const file = await fileReport(person);
    const { result } = mount();
    ollama.reply({ status: 500, body: { error: 'model crashed' } });
    await act(() => result.current.proposeMemory(proposalInput(person, file)));
    const broken = await getMemoryProposal(person, suite.vaultPath);
    expect(broken?.status).toBe('failed');
    expect(broken?.error).toBeTruthy();

    await act(() => result.current.onSelectMemoryProposal(person));
    ollama.reply('## Chronology\n- Retried');
    await act(() => result.current.onRetry());
    expect(await getMemoryProposal(person, suite.vaultPath)).toMatchObject({
      status: 'ready',
      proposed: '## Chronology\n- Retried',
      error: null,
    });

    await act(() => result.current.onSelectMemoryProposal(person));
    await act(() => result.current.onSkip());
    expect(await getMemoryProposal(person, suite.vaultPath)).toBeNull();
    expect(await getPatientMemory(person, suite.vaultPath)).toBeNull();
  });

  it('with the memory switch off a store proposes nothing', async () => {
    const person = 'Lies Veld (1990-02-02)';
    const file = await fileReport(person);
    const asked = ollama.chats.length;
    const { result } = mount({ useCaseMemory: false });
    await act(() => result.current.proposeMemory(proposalInput(person, file)));
    expect(await getMemoryProposal(person, suite.vaultPath)).toBeNull();
    expect(ollama.chats.length).toBe(asked);
  });

  it('an interrupted proposal whose report was deleted becomes failed at the next start', async () => {
    const person = 'Mila Roos (1985-05-05)';
    await savePatientMetadata({
      patient: person,
      metadata: { name: 'Mila Roos', date_of_birth: '1985-05-05' },
      vaultPath: suite.vaultPath,
    });
    await saveMemoryProposal(
      person,
      {
        status: 'synthesizing',
        source_specialty: DOMAIN,
        source_episode: EPISODE,
        source_report: 'gone.md',
        report_date: '2026-01-01',
        company_name: '',
        proposed: '',
        error: null,
        updated_at: 1,
      },
      suite.vaultPath,
    );
    mount();
    await waitFor(async () =>
      expect(await getMemoryProposal(person, suite.vaultPath)).toMatchObject({
        status: 'failed',
        error: 'Source report unavailable',
      }),
    );
  });
});

describe('work capacity', () => {
  const reportFile = (person: string, file: string) => join(suite.vaultPath, person, DOMAIN, EPISODE, 'Reports', file);
  const answer = JSON.stringify({
    hours_limitation: { applies: true, hours_per_day: 4, hours_per_week: 20, reason: 'Fatigue' },
    work_resumption: null,
    limitations: [{ description: 'No lifting over 10 kg', reason: null }],
  });

  it('writes the extracted facts into a consultation report’s front matter', async () => {
    const person = 'Olga Tak (1970-07-07)';
    const file = await fileReport(person);
    const { result } = mount();
    ollama.reply(answer);
    await act(() =>
      result.current.followUpWorkCapacity({
        patient: person,
        specialty: DOMAIN,
        episode: EPISODE,
        filename: file,
        reportMarkdown: '# Consult\n\nWorks 4 hours a day.',
        companyName: '',
      }),
    );
    const text = readFileSync(reportFile(person, file), 'utf8');
    expect(text).toContain('No lifting over 10 kg');
    expect(text).toMatch(/hours_per_day:\s*4/);
    expect(text).toContain('Works 4 hours a day.');
  });

  it('writes nothing for an answer that is not JSON, nor for a report that is no consultation', async () => {
    const person = 'Piet Laan (1965-06-06)';
    const file = await fileReport(person);
    const before = readFileSync(reportFile(person, file), 'utf8');
    const { result } = mount();
    ollama.reply('Sorry, I cannot help with that.');
    await act(() =>
      result.current.followUpWorkCapacity({
        patient: person,
        specialty: DOMAIN,
        episode: EPISODE,
        filename: file,
        reportMarkdown: before,
        companyName: '',
      }),
    );
    expect(readFileSync(reportFile(person, file), 'utf8')).toBe(before);

    const letter = await fileReport(person, 'letter');
    const asked = ollama.chats.length;
    await act(() =>
      result.current.followUpWorkCapacity({
        patient: person,
        specialty: DOMAIN,
        episode: EPISODE,
        filename: letter,
        reportMarkdown: 'x',
        companyName: '',
      }),
    );
    expect(ollama.chats.length).toBe(asked);
  });
});
