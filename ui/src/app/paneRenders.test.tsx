// @vitest-environment happy-dom
import { useLayoutEffect } from 'react';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { EditorView } from '@codemirror/view';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { createPatient } from '../commands';
import { hostPerFile, startFakeOllama, type FakeOllama } from '../testing';
import { giveScrollAreasHeight } from '../vault/fixtureVault';
import { DialogHost } from './DialogHost';
import { DialogsProvider } from './dialogs/DialogsProvider';
import { MainColumn } from './MainColumn';
import { PageHeader } from './PageHeader';
import { usePage } from './pageContext';
import { PageProvider } from './PageProvider';
import { SidebarColumn } from './SidebarColumn';
import type { PageState } from './usePageState';

const suite = hostPerFile();
let ollama: FakeOllama;

beforeAll(async () => {
  giveScrollAreasHeight();
  ollama = await startFakeOllama();
  await createPatient({ name: 'Anna Berg', dateOfBirth: '1980-05-01', vaultPath: suite.vaultPath });
});
afterAll(() => ollama.close());

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('mv_vault_path', suite.vaultPath);
  localStorage.setItem('mv_show_vault', 'true');
});
afterEach(cleanup);

// Committed renders of the header, of the sidebar and of a reader of the whole page state, and
// the page state last committed.
const renders = { header: 0, sidebar: 0, page: 0 };
const seen: { page: PageState | null } = { page: null };
const resetRenders = () => Object.assign(renders, { header: 0, sidebar: 0, page: 0 });

// The header and the sidebar drawn in place (their hooks run as the counters' own), so every
// render of theirs is one of the counter's.
function CountedHeader() {
  useLayoutEffect(() => void (renders.header += 1));
  return PageHeader();
}
function CountedSidebar() {
  useLayoutEffect(() => void (renders.sidebar += 1));
  return SidebarColumn();
}
function PageReader() {
  const page = usePage();
  useLayoutEffect(() => {
    renders.page += 1;
    seen.page = page;
  });
  return null;
}

// The App's providers and panes, with the header and the sidebar counted.
function CountedApp() {
  return (
    <DialogsProvider>
      <PageProvider>
        <CountedHeader />
        <div className="flex min-h-0 flex-1">
          <CountedSidebar />
          <MainColumn />
        </div>
        <DialogHost />
        <PageReader />
      </PageProvider>
    </DialogsProvider>
  );
}

function page(): PageState {
  if (!seen.page) throw new Error('the page has not been drawn');
  return seen.page;
}

// What the page reads at start and the header or the sidebar draws: the version, the vault's
// index and counts, the cloud account and the update check (made a few seconds after start).
function startIsOver(p: PageState): boolean {
  return (
    p.appVersion !== '' &&
    p.vault.indexLoaded &&
    p.vault.indexFresh &&
    p.counts.counted &&
    !p.cloud.loading &&
    p.updater.lastCheckedAt !== null
  );
}

async function renderSettled() {
  render(<CountedApp />);
  await screen.findByText('Anna Berg');
  await waitFor(() => expect(startIsOver(page())).toBe(true));
}

describe('which panes a change of the page draws again', () => {
  it('typing into the transcription draws neither the header nor the sidebar', async () => {
    await renderSettled();
    const view = EditorView.findFromDOM(await screen.findByLabelText('Transcription'));
    if (!view) throw new Error('no transcription editor');
    resetRenders();
    for (const ch of 'back pain.') {
      act(() => view.dispatch({ changes: { from: view.state.doc.length, insert: ch }, userEvent: 'input.type' }));
    }
    await waitFor(() => expect(page().form.formData.transcription).toBe('back pain.'));
    // Every keystroke reached the page state; none drew the header or the sidebar.
    expect(renders.page).toBeGreaterThanOrEqual(10);
    expect({ header: renders.header, sidebar: renders.sidebar }).toEqual({ header: 0, sidebar: 0 });
  });

  it('the seconds of a running generation draw neither the header, the sidebar nor the page state', async () => {
    localStorage.setItem(
      'mv_llm_settings',
      JSON.stringify({
        activeProfileId: 'local',
        profiles: [
          { id: 'local', name: 'Local', provider: 'ollama', model: 'llama3', maxTokens: 512, temperature: 0.1 },
        ],
        credentials: { ollama: { apiKey: ollama.url } },
      }),
    );
    let answer: (text: string) => void = () => undefined;
    const held = new Promise<string>((resolve) => (answer = resolve));
    ollama.reply(() => held);
    const asked = ollama.chats.length;
    await renderSettled();
    await userEvent.click(await screen.findByRole('button', { name: 'Generate' }));

    const box = await screen.findByRole('status', { name: 'Generation Status' });
    await waitFor(() => expect(ollama.chats).toHaveLength(asked + 1));
    expect(within(box).getByText('Receiving Response...')).toBeTruthy();
    const seconds = () => {
      const shown = within(box).getByText(/^\d+\.\ds$/).textContent ?? '';
      return Number(shown.slice(0, -1));
    };
    const from = seconds();
    resetRenders();
    await waitFor(() => expect(seconds()).toBeGreaterThanOrEqual(from + 0.5));
    expect(renders).toEqual({ header: 0, sidebar: 0, page: 0 });

    answer('The report.');
    await waitFor(() => expect(page().generation.result).toBe('The report.'));
    expect(screen.queryByRole('status', { name: 'Generation Status' })).toBeNull();
  });
});
