// @vitest-environment happy-dom
import { EditorView } from '@codemirror/view';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { ModelProfile, Template } from '../foundation/types';
import { startFakeOllama, hostPerFile, type FakeOllama } from '../testing';
import { AskQuestionDialog, type DossierScope } from './AskQuestionDialog';

const suite = hostPerFile();
let ollama: FakeOllama;
const patient = 'Anna Bakker (1980-01-01)';
const profiles: ModelProfile[] = [
  { id: 'local', name: 'Local', provider: 'ollama', model: 'llama3', maxTokens: 4096, temperature: 0.2 },
];
const qaPrompt = 'Answer from the reports only.';

// Three reports, oldest first, of about 30,000, 20,000 and 25,000 characters: with a budget of
// 50,000 characters only the two newest fit.
const reports = [
  { date: '2026-01-05', mark: 'OLDEST-REPORT', size: 30_000 },
  { date: '2026-02-05', mark: 'MIDDLE-REPORT', size: 20_000 },
  { date: '2026-03-05', mark: 'NEWEST-REPORT', size: 25_000 },
];

beforeAll(async () => {
  ollama = await startFakeOllama();
  const { vaultPath } = suite;
  await suite.host.call('save_patient_metadata', {
    patient,
    metadata: {
      name: 'Anna Bakker',
      date_of_birth: '1980-01-01',
      last_name: 'Bakker',
      notes: 'Mevrouw Bakker prefers mornings.',
    },
    vaultPath,
  });
  for (const r of reports) {
    await suite.host.call('save_report', {
      title: r.mark,
      content: `${r.mark}: mevrouw Bakker was seen.\n${'x'.repeat(r.size)}`,
      reportType: 'letter',
      displayFilename: r.mark,
      reportDate: r.date,
      patientName: patient,
      episodeName: 'Episode_2026-01-05',
      vaultPath,
    });
  }
});
afterAll(() => ollama.close());
afterEach(cleanup);

async function typeQuestion(text: string) {
  const content = await waitFor(() => {
    const el = document.querySelector('.cm-content');
    expect(el).not.toBeNull();
    return el as HTMLElement;
  });
  const view = EditorView.findFromDOM(content)!;
  act(() => view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } }));
}

const templates: Template[] = [
  { id: 't1', name: 'Restrictions', content: 'Which restrictions apply now?', categories: ['qa'] },
];

function renderDialog(scope: DossierScope) {
  return render(
    <AskQuestionDialog
      isOpen
      onClose={() => {}}
      scope={scope}
      scopeLabel="Anna Bakker"
      vaultPath={suite.vaultPath}
      profiles={profiles}
      activeProfileId="local"
      credentials={{ ollama: { apiKey: ollama.url } }}
      dossierQaPrompt={qaPrompt}
      templates={templates}
      categories={['qa']}
    />,
  );
}

describe('a question over a person’s dossier', () => {
  it('sends the newest reports within the budget with the surname protected, and a follow-up with the conversation', async () => {
    const user = userEvent.setup();
    renderDialog({ patient });
    expect(screen.getByText('I will answer based on all reports across all sick leaves for this person.')).toBeTruthy();
    expect(screen.getByText('Using ollama / llama3 — Press Cmd+Enter to send')).toBeTruthy();
    await screen.findByText('Notes context:');

    ollama.reply('Mevrouw [Q001] can work four hours a day.');
    await typeQuestion('Can mevrouw Bakker work?');
    await user.click(screen.getByRole('button', { name: 'Send question (Cmd+Enter)' }));
    await screen.findByText('Mevrouw Bakker can work four hours a day.');

    const first = ollama.lastPrompt()!;
    expect(
      first.startsWith(
        '=== CONSULTATION REPORTS ===\n[Note: 1 older report(s) omitted due to context length limit]\n\n--- ',
      ),
    ).toBe(true);
    expect(first).toContain('MIDDLE-REPORT');
    expect(first).toContain('NEWEST-REPORT');
    expect(first).not.toContain('OLDEST-REPORT');
    expect(first).toContain('[Q001]');
    expect(first).not.toMatch(/bakker/i);
    expect(first.endsWith('\n\nQuestion: Can mevrouw [Q001] work?')).toBe(true);
    expect(ollama.lastPrompt('system')).toBe(qaPrompt);
    expect(
      screen.getByText(
        'Some older reports were omitted due to context length limits. The most recent reports are included.',
      ),
    ).toBeTruthy();

    // The follow-up comes from a template of the picker.
    await user.click(screen.getByRole('button', { name: /^Template or pipeline\b/ }));
    await user.click(await screen.findByRole('option', { name: 'Restrictions' }));
    ollama.reply('No lifting.');
    await user.click(screen.getByRole('button', { name: 'Send question (Cmd+Enter)' }));
    await screen.findByText('No lifting.');
    const second = ollama.lastPrompt()!;
    expect(second).toContain(
      '=== EARLIER IN THIS CONVERSATION ===\nThese are the previous questions and answers in this session. Use them as context so follow-up questions are understood correctly.\n\nQ1: Can mevrouw [Q001] work?\n\nA1: Mevrouw [Q001] can work four hours a day.\n=== END OF CONVERSATION SO FAR ===',
    );
    expect(second.endsWith('\n\nFollow-up question: Which restrictions apply now?')).toBe(true);
    expect(screen.getAllByTestId('qa-pair')).toHaveLength(2);
  });

  it('refuses to send person notes that hold the surname', async () => {
    const user = userEvent.setup();
    renderDialog({ patient, specialty: 'Occupational Medicine', episode: 'Episode_2026-01-05' });
    expect(
      screen.getByText('Include reports from linked episodes (other domains referenced from this one)'),
    ).toBeTruthy();
    await user.click(await screen.findByRole('checkbox', { name: 'Person' }));
    const sent = ollama.chats.length;
    await typeQuestion('How is she doing?');
    await user.click(screen.getByRole('button', { name: 'Send question (Cmd+Enter)' }));
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe(
        'Question not sent: Bakker would have been sent as a real name. This vault protects names.',
      ),
    );
    expect(ollama.chats.length).toBe(sent);
  });
});
