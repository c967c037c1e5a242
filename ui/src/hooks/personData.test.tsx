// @vitest-environment happy-dom
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { saveEpisodeMetadata, savePatientMetadata, saveReport } from '../commands';
import { promptHash, setPrivacyMode } from '../foundation';
import { localDateKey } from '../foundation/calendarDates';
import { startFakeOllama, hostPerFile, type FakeOllama } from '../testing';
import { getMemoryProposal, saveMemoryProposal, synthesizeMemory } from '../foundation/patientMemory';
import { useAppointments } from './useAppointments';
import { usePersonOverview } from './usePersonOverview';
import { useTimeEntries } from './useTimeEntries';
import { useTrackingJournal, type JournalTarget } from './useTrackingJournal';

const suite = hostPerFile();
let ollama: FakeOllama;
const PERSON = 'Ilse Maas (1980-06-15)';
const DOMAIN = 'Occupational Medicine';
const daysAgo = (n: number) => localDateKey(new Date(Date.now() - n * 86_400_000));
const EPISODE = `Episode_${daysAgo(20)}`;
const vault = () => suite.vaultPath;

beforeAll(async () => {
  ollama = await startFakeOllama();
  await savePatientMetadata({
    patient: PERSON,
    metadata: {
      name: 'Ilse Maas',
      date_of_birth: '1980-06-15',
      job_title: 'Baker',
      companies: [
        { name: 'Old Co', active: false },
        { name: 'Bakkerij Zon', department: 'Ovens', active: true },
      ],
    },
    vaultPath: vault(),
  });
  await saveEpisodeMetadata({
    patient: PERSON,
    episode: EPISODE,
    specialty: DOMAIN,
    firstSickDayDate: daysAgo(20),
    isPreventative: false,
    vaultPath: vault(),
  });
  await saveReport({
    title: 'Consultation',
    content:
      '# Consult\n\n## Vragen volgende keer\n- [x] Slaap?\n- [ ] Werkhervatting?\n- [ ]\n- [naam invullen]\n## Plan\n- niet dit',
    reportType: 'consultation',
    patientName: PERSON,
    episodeName: EPISODE,
    specialty: DOMAIN,
    reportDate: '2026-03-01',
    appointmentDatetime: '2026-03-01T09:30',
    vaultPath: vault(),
  });
  await saveReport({
    title: 'Letter',
    content: '# Letter\n\n## Vragen volgende keer\n- Not this one',
    reportType: 'letter',
    patientName: PERSON,
    episodeName: EPISODE,
    specialty: DOMAIN,
    reportDate: '2026-03-10',
    vaultPath: vault(),
  });
});
afterAll(() => ollama.close());

describe('person data', () => {
  it('builds the overview from the latest consultation, not the later letter', async () => {
    const { result, unmount } = renderHook(() =>
      usePersonOverview({ patient: PERSON, specialty: DOMAIN, episode: EPISODE, vaultPath: vault() }),
    );
    await waitFor(() => expect(result.current.data).not.toBeNull(), { timeout: 10_000 });
    const data = result.current.data!;
    expect(data).toMatchObject({
      patientName: 'Ilse Maas',
      employer: 'Bakkerij Zon',
      department: 'Ovens',
      jobTitle: 'Baker',
      daysSick: 20,
      poortwachterWeek: 3,
      episodeClosed: false,
      openQuestionsSourceDate: '2026-03-01',
      openQuestions: [
        { text: 'Slaap?', checked: true },
        { text: 'Werkhervatting?', checked: false },
      ],
      workCapacity: null,
      workCapacityParsed: false,
    });
    expect(data.openQuestionsSourceFile).toMatch(/^20260301/);
    expect(data.recentReports.map((r) => r.reportType).sort()).toEqual(['consultation', 'letter']);
    unmount();
  });

  it('lists appointments, and adds and deletes time entries while the dialog is open', async () => {
    const appointments = renderHook(() => useAppointments(vault(), true));
    await waitFor(() => expect(appointments.result.current.loading).toBe(false), { timeout: 10_000 });
    expect([...appointments.result.current.byDay.values()].flat()[0]).toMatchObject({
      patient: PERSON,
      datetime: expect.stringContaining('2026-03-01'),
    });
    appointments.unmount();

    const inactive = renderHook(() => useTimeEntries(vault(), false));
    expect(inactive.result.current.loading).toBe(false);
    inactive.unmount();

    const time = renderHook(() => useTimeEntries(vault(), true));
    await waitFor(() => expect(time.result.current.loading).toBe(false), { timeout: 10_000 });
    let id = '';
    await act(async () => {
      id = (
        await time.result.current.addEntry({ date: '2026-03-02', minutes: 45, scope: 'person', personName: PERSON })
      ).id;
    });
    expect(time.result.current.entries).toMatchObject([{ minutes: 45, note: '', companyName: null }]);
    await act(() => time.result.current.deleteEntry(id));
    expect(time.result.current.entries).toEqual([]);
    time.unmount();
  });

  it('shows only the last episode of a quick change in the journal', async () => {
    const first: JournalTarget = { patient: PERSON, specialty: DOMAIN, episode: EPISODE };
    const other: JournalTarget = { patient: PERSON, specialty: DOMAIN, episode: 'Episode_2025-01-01' };
    const setup = renderHook(() => useTrackingJournal(vault(), first, true));
    await waitFor(() => expect(setup.result.current.loading).toBe(false), { timeout: 10_000 });
    await act(async () => {
      await setup.result.current.addEntry({ date: '2026-03-02', kind: 'note', title: 'Slept badly' });
    });
    expect(setup.result.current.entries.map((e) => e.title)).toEqual(['Slept badly']);
    setup.unmount();
    // Views share a read only while one holds it: once let go, the next view reads afresh.
    await act(async () => {});

    // Both reads, the first episode's and the other's, answered: the stale one is dropped.
    const bothRead = suite.host.answered('get_tracking_data', 2);
    const { result, rerender, unmount } = renderHook(({ t }) => useTrackingJournal(vault(), t, true), {
      initialProps: { t: first },
    });
    rerender({ t: other });
    await waitFor(() => expect(result.current.loading).toBe(false), { timeout: 10_000 });
    await act(() => bothRead);
    expect(result.current.entries).toEqual([]);
    expect(result.current.error).toBeNull();
    unmount();
  });
});

describe('patient memory', () => {
  it('proposes a memory from pseudonymised prompts, and the proposal can be stored', async () => {
    setPrivacyMode('protected');
    ollama.reply('## Chronology\n- [P001] off work since March (2026-03-01)');
    const result = await synthesizeMemory(PERSON, vault(), {
      reportMarkdown: 'Ilse Maas of Bakkerij Zon reported back pain.',
      reportDate: '2026-03-01',
      patientName: 'Ilse Maas',
      companyName: 'Bakkerij Zon',
      llm: {
        provider: 'ollama',
        model: 'llama3.2:latest',
        apiKey: ollama.url,
        maxTokens: 400,
        temperature: 0.3,
        profileName: 'Local',
      },
    });
    const user = ollama.lastPrompt('user') ?? '';
    const system = ollama.lastPrompt('system') ?? '';
    expect(user).toBe(
      'EXISTING MEMORY:\n(no existing memory yet)\n\nNEW REPORT (2026-03-01):\n[P001] of [C001] reported back pain.',
    );
    expect(result).toEqual({
      proposed: '## Chronology\n- Ilse Maas off work since March (2026-03-01)',
      promptHash: await promptHash(system, user),
      modelProfile: 'Local (ollama/llama3.2:latest)',
    });

    await saveMemoryProposal(
      PERSON,
      {
        status: 'ready',
        source_specialty: DOMAIN,
        source_episode: EPISODE,
        source_report: 'r.md',
        report_date: '2026-03-01',
        proposed: result.proposed,
        module: 'core',
        prompt_hash: result.promptHash,
        model_profile: result.modelProfile,
        updated_at: Date.now(),
      },
      vault(),
    );
    expect(await getMemoryProposal(PERSON, vault())).toMatchObject({ status: 'ready', proposed: result.proposed });
  });
});
