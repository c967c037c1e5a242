// @vitest-environment happy-dom
import '../vault/slowHost';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, render, renderHook, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { loadLibrary, saveEpisodeMetadata, savePatientMetadata } from '../commands';
import { setPrivacyMode } from '../foundation';
import { getMemoryProposal, saveMemoryProposal } from '../foundation/patientMemory';
import { useLibrary } from '../hooks/useLibrary';
import { startFakeServer, hostPerFile, type FakeServer } from '../testing';
import { FilesView } from '../components/FilesView';
import { giveScrollAreasHeight } from '../vault/fixtureVault';
import { App } from './App';
import { setTransport } from '../shell';
import { reportFileLabel } from '../vault/labels';
import { useMemoryFollowUps } from './flows/useMemoryFollowUps';

// Nothing is chosen in Settings: every feature works on the default vault.
const suite = hostPerFile();
const DOMAIN = 'Occupational Medicine';
const PERSON = 'Ida Veld (1979-07-07)';
const EPISODE = 'Episode_2026-02-02';
const RECORDING = 'intake.ogg';
const TRANSCRIPT = 'She lifts crates on the night shift.';

let stt: FakeServer;
beforeAll(async () => {
  giveScrollAreasHeight();
  stt = await startFakeServer({
    'POST /v1/audio/transcriptions': {
      body: { text: TRANSCRIPT, segments: [{ start: 0, end: 2, text: TRANSCRIPT }] },
    },
  });
  await savePatientMetadata({
    patient: PERSON,
    metadata: { name: 'Ida Veld', first_name: 'Ida', last_name: 'Veld', date_of_birth: '1979-07-07' },
    vaultPath: null,
  });
  await saveEpisodeMetadata({
    patient: PERSON,
    episode: EPISODE,
    specialty: DOMAIN,
    firstSickDayDate: '2026-02-02',
    isPreventative: false,
    vaultPath: null,
  });
  const recordings = join(suite.host.defaultVaultPath, PERSON, DOMAIN, EPISODE, 'Recordings');
  mkdirSync(recordings, { recursive: true });
  writeFileSync(join(recordings, RECORDING), 'OggS fake opus audio');
}, 30_000);
afterAll(() => stt.close());
beforeEach(() => localStorage.clear());
afterEach(cleanup);

const metaFile = (name: string) => join(suite.host.defaultVaultPath, '_meta', name);
const shellCalls = (cmd: string) => suite.host.shellCalls.filter((c) => c.cmd === cmd).map((c) => c.args.path);
const sidebar = () => within(screen.getByRole('complementary', { name: 'Vault' }));

describe('the default vault', () => {
  it('"Save Settings" writes its settings document, and privacy "open" is read back after a restart', async () => {
    const user = userEvent.setup();
    render(<App />);
    await screen.findByText('0.3.11');
    await user.click(screen.getByTitle('Settings'));
    const d = await screen.findByTestId('settings-dialog');
    await user.click(within(d).getByRole('radio', { name: 'Send my text as it is' }));
    const ask = await screen.findByRole('alertdialog', { name: 'Send text without protecting names?' });
    await user.click(within(ask).getByRole('button', { name: 'Send as it is' }));
    await user.click(within(d).getByRole('button', { name: 'Save Settings' }));
    await waitFor(() => expect(existsSync(metaFile('settings.json'))).toBe(true));
    expect(JSON.parse(readFileSync(metaFile('settings.json'), 'utf8'))).toMatchObject({ privacyMode: 'open' });
    cleanup();

    // A restart: the page starts "protected" and the vault's document makes it "open".
    await suite.host.restart();
    setPrivacyMode('protected');
    render(<App />);
    await waitFor(() =>
      expect(screen.getByTestId('privacy-badge').getAttribute('title')).toBe(
        'This vault sends text to the AI as-is — names are not protected. Change under Settings → Privacy.',
      ),
    );
  }, 60_000);

  it('the library document is saved into it and read from it at the next start', async () => {
    const first = renderHook(() => useLibrary());
    act(() => first.result.current.actions.openLibrary());
    act(() => first.result.current.actions.addTemplate());
    const id = first.result.current.tempLibrary.templates.at(-1)!.id;
    act(() => first.result.current.actions.updateTemplate(id, { name: 'Return-to-work letter' }));
    await act(() => first.result.current.actions.saveLibrary());
    expect(first.result.current.saveError).toBeNull();
    expect(existsSync(metaFile('library.json'))).toBe(true);
    const doc = JSON.parse((await loadLibrary({ vaultPath: null })) ?? '{}') as { templates: { name: string }[] };
    expect(doc.templates.map((t) => t.name)).toContain('Return-to-work letter');
    first.unmount();

    // Local storage gone: only the vault's document can bring the template back.
    localStorage.clear();
    await suite.host.restart();
    const second = renderHook(() => useLibrary());
    await waitFor(() =>
      expect(second.result.current.library.templates.map((t) => t.name)).toContain('Return-to-work letter'),
    );
    second.unmount();
  }, 60_000);

  it('a memory update cut short is taken up again and fails when its report is gone', async () => {
    const person = 'Mila Roos (1985-05-05)';
    await savePatientMetadata({ patient: person, metadata: { name: 'Mila Roos', date_of_birth: '1985-05-05' } });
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
      '',
    );
    renderHook(() =>
      useMemoryFollowUps({
        vaultPath: '',
        useCaseMemory: true,
        profile: { provider: 'ollama', model: 'llama3', apiKey: '', maxTokens: 100, temperature: 0, name: 'Local' },
        cloudEndpoint: '',
        setError: () => {},
      }),
    );
    await waitFor(async () =>
      expect(await getMemoryProposal(person, '')).toMatchObject({
        status: 'failed',
        error: 'Source report unavailable',
      }),
    );
  });

  it('a stored recording is transcribed into the form and revealed; "Go to Folder" opens the episode folder', async () => {
    const user = userEvent.setup();
    // The cloud credential this page holds, not the empty one of a settings document that an
    // earlier test saved without a cloud account.
    rmSync(metaFile('settings.json'), { force: true });
    localStorage.setItem('mv_show_vault', 'true');
    localStorage.setItem(
      'mv_llm_settings',
      JSON.stringify({
        activeProfileId: 'default-mavrel-cloud',
        profiles: [
          {
            id: 'default-mavrel-cloud',
            name: 'Mavrel Cloud (Opus 5)',
            provider: 'mavrel-cloud',
            model: 'claude-opus-5',
            maxTokens: 16384,
            temperature: 0.4,
          },
        ],
        credentials: { 'mavrel-cloud': { apiKey: 'cloud-credential', endpoint: stt.url } },
      }),
    );
    render(<App />);
    await user.click(await sidebar().findByText('Ida Veld'));
    await user.click(await sidebar().findByText(DOMAIN));
    const episode = (await sidebar().findByText(/^Episode 2026-02-02/)).closest(
      '[data-testid="episode-node"]',
    ) as HTMLElement;
    await user.click(episode);
    const folder = join(suite.host.defaultVaultPath, PERSON, DOMAIN, EPISODE);
    const file = join(folder, 'Recordings', RECORDING);

    const recording = (await sidebar().findByText(RECORDING)).closest('[data-testid="recording-item"]') as HTMLElement;
    await user.click(within(recording).getByTitle('Actions'));
    await user.click(await screen.findByRole('menuitem', { name: 'Reveal in Finder' }));
    await waitFor(() => expect(shellCalls('opener:reveal_item_in_dir')).toEqual([file]));

    await user.click(recording);
    await waitFor(() => expect(stt.requestsTo('POST /v1/audio/transcriptions')).toHaveLength(1));
    // The transcription request goes out as the click lands; the session view is loaded
    // on demand, so it can come into the page a moment later.
    const session = await screen.findByRole('region', { name: 'Session' });
    await waitFor(() => expect(session.textContent).toContain(TRANSCRIPT));
    expect(session.textContent).not.toContain('Please set a vault path');

    await user.click(within(episode).getByTitle('Actions'));
    await user.click(await screen.findByRole('menuitem', { name: 'Go to Folder' }));
    await waitFor(() => expect(shellCalls('opener:open_path')).toEqual([folder]));
    expect(shellCalls('shell:open')).toEqual([]);
  }, 60_000);

  it('a report opened from the sidebar shows its generation state, and the click walks no vault-wide list', async () => {
    const user = userEvent.setup();
    localStorage.setItem('mv_show_vault', 'true');
    const reports = join(suite.host.defaultVaultPath, PERSON, DOMAIN, EPISODE, 'Reports');
    mkdirSync(reports, { recursive: true });
    const GENERATING = '20260203 0900 Consultation.md';
    const RELEASED = '20260204 1000 Consultation.md';
    writeFileSync(join(reports, GENERATING), '---\ntitle: Intake\ntype: consultation\nstatus: generating\n---\n\n');
    writeFileSync(join(reports, RELEASED), '---\ntitle: Review\ntype: consultation\n---\n\nReleased text.\n');
    const asked: string[] = [];
    const host = suite.host.transport;
    setTransport({ call: (cmd, args) => (asked.push(cmd), host.call(cmd, args)) });
    try {
      render(<App />);
      await user.click(await sidebar().findByText('Ida Veld'));
      await user.click(await sidebar().findByText(DOMAIN));
      await user.click(await sidebar().findByText(/^Episode 2026-02-02/));
      const row = async (file: string) =>
        (await sidebar().findByText(reportFileLabel(file))).closest('[data-testid="report-item"]') as HTMLElement;
      // The sidebar reads its in-progress list itself; the clicks below add no read of it.
      await waitFor(() => expect(asked).toContain('get_in_progress_reports'));
      const before = asked.filter((c) => c === 'get_in_progress_reports').length;

      await user.click(await row(GENERATING));
      const banner = await screen.findByText('Generating in background…');
      expect(
        within(banner.closest('[role="status"]') as HTMLElement).getByRole('button', { name: 'Force Stop' }),
      ).toBeTruthy();

      await user.click(await row(RELEASED));
      const panel = screen.getByTestId('report-panel');
      await waitFor(() => expect(panel.textContent).toContain('Released text.'));
      expect(screen.queryByText('Generating in background…')).toBeNull();
      expect(asked.filter((c) => c === 'get_in_progress_reports')).toHaveLength(before);
    } finally {
      setTransport(host);
    }
  }, 60_000);

  it('a file of the files view opens with the system', async () => {
    const user = userEvent.setup();
    const folder = join(suite.host.defaultVaultPath, PERSON, DOMAIN);
    writeFileSync(join(folder, 'letter.pdf'), '%PDF-1.4');
    render(<FilesView patient={PERSON} specialty={DOMAIN} vaultPath="" onBack={() => {}} onRefreshVault={() => {}} />);
    await user.click(await screen.findByRole('button', { name: 'letter.pdf' }));
    await waitFor(() => expect(shellCalls('opener:open_path')).toContain(join(folder, 'letter.pdf')));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
