// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { readTodoFile, savePatientMetadata, saveTodoFile } from '../commands';
import { setPrivacyMode } from '../foundation/privacyMode';
import type { LlmSettings } from '../foundation/types';
import { startFakeOllama, hostPerFile, type FakeOllama } from '../testing';
import { BulkTodoReview } from './BulkTodoReview';

// Outside addresses fail at a closed local proxy.
const suite = hostPerFile({
  env: {
    https_proxy: 'http://127.0.0.1:9',
    HTTPS_PROXY: 'http://127.0.0.1:9',
    no_proxy: '127.0.0.1',
    NO_PROXY: '127.0.0.1',
  },
});
let ollama: FakeOllama;

beforeAll(async () => {
  ollama = await startFakeOllama();
});
afterAll(async () => {
  await ollama.close();
});
afterEach(() => cleanup());

const ANNA = 'Anna Berg (1980-01-01)';
const BRAM = 'Bram de Vries (1975-05-05)';

const annaTodo =
  '# Todos - Anna Berg\n\n## Quick notes\n- [ ] Call Anna Berg back about lab\n- [ ] Send work hours to employer\n\n## Referrals\n- [ ] Refer to physio\n';
const bramTodo = '# Todos - Bram de Vries\n\n## Quick notes\n- [ ] Ask Bram de Vries for the specialist letter\n';

async function writeVault() {
  for (const [patient, name, date] of [
    [ANNA, 'Anna Berg', '1980-01-01'],
    [BRAM, 'Bram de Vries', '1975-05-05'],
  ])
    await savePatientMetadata({ patient, metadata: { name, date_of_birth: date }, vaultPath: suite.vaultPath });
  await saveTodoFile({ patientName: ANNA, content: annaTodo, vaultPath: suite.vaultPath });
  await saveTodoFile({ patientName: BRAM, content: bramTodo, vaultPath: suite.vaultPath });
}

function llm(apiKey: string): LlmSettings {
  return {
    activeProfileId: 'local',
    credentials: { ollama: { apiKey } },
    profiles: [{ id: 'local', name: 'Local', provider: 'ollama', model: 'llama3', maxTokens: 2000, temperature: 0.2 }],
  };
}

const counter = () => screen.getByTestId('bulk-todo-counter').textContent;
const row = (text: string) => screen.getByText(text).closest('li') as HTMLElement;
const box = (text: string) => within(row(text)).getByRole<HTMLInputElement>('checkbox');

describe('bulk to-do review over a vault', () => {
  it('scans every person, filters, reviews with pseudonyms and ticks the chosen lines off', async () => {
    setPrivacyMode('protected');
    await writeVault();
    render(<BulkTodoReview llm={llm(ollama.url)} vaultPath={suite.vaultPath} />);

    await userEvent.click(screen.getByRole('button', { name: 'Scan open to-dos' }));
    await waitFor(() => expect(counter()).toBe('4 of 4 selected'));
    expect(within(row('Refer to physio')).getByText('Anna Berg · referral')).toBeTruthy();

    // "TODOs only" hides the referral; it stays selected but is not counted.
    await userEvent.click(screen.getByRole('button', { name: /^Type\b/ }));
    await userEvent.click(screen.getByRole('option', { name: 'TODOs only' }));
    expect(counter()).toBe('3 of 3 selected');

    // The model is shown the three visible items numbered 0..2; its index 1 is the second
    // visible item, which sits at position 1 of the scan; index 7 does not exist.
    ollama.reply(
      '<think>checking</think>Here you go: [{"index": 1, "reason": "Waiting for [P002] to confirm"}, {"index": 7, "reason": "x"}]',
    );
    await userEvent.click(screen.getByRole('button', { name: 'AI review (optional)' }));
    expect(
      await screen.findByText('AI flagged 2 items to keep open (de-selected below). Review before applying.'),
    ).toBeTruthy();
    const sent = ollama.lastPrompt() ?? '';
    expect(sent).not.toMatch(/Anna Berg|Bram de Vries/);
    expect(sent.split('\n')).toEqual([
      '0. Call [P002] back about lab',
      '1. Send work hours to employer',
      '2. Ask [P001] for the specialist letter',
    ]);
    expect(box('Send work hours to employer').checked).toBe(false);
    expect(within(row('Send work hours to employer')).getByText('AI: Waiting for Anna Berg to confirm')).toBeTruthy();
    expect(counter()).toBe('2 of 3 selected');

    await userEvent.click(screen.getByRole('button', { name: 'Mark 2 selected done' }));
    expect(await screen.findByText('Marked 2 to-dos done. Re-scanning…')).toBeTruthy();
    await waitFor(() => expect(counter()).toBe('1 of 1 selected'));
    // The message stays through the re-scan.
    expect(screen.getByText('Marked 2 to-dos done. Re-scanning…')).toBeTruthy();

    expect(await readTodoFile({ patientName: ANNA, vaultPath: suite.vaultPath })).toBe(
      annaTodo.replace('- [ ] Call Anna', '- [x] Call Anna'),
    );
    expect(await readTodoFile({ patientName: BRAM, vaultPath: suite.vaultPath })).toBe(
      bramTodo.replace('- [ ]', '- [x]'),
    );
  }, 60_000);

  it('sends nothing without a key for the active profile, and reports a review without a list', async () => {
    await writeVault();
    const before = ollama.chats.length;
    const { rerender } = render(<BulkTodoReview llm={llm('')} vaultPath={suite.vaultPath} />);
    await userEvent.click(screen.getByRole('button', { name: 'Scan open to-dos' }));
    await waitFor(() => expect(counter()).toBe('4 of 4 selected'));
    await userEvent.click(screen.getByRole('button', { name: 'AI review (optional)' }));
    expect(screen.getByRole('alert').textContent).toBe(
      'Add an API key for the active profile in Settings → API Keys to use AI review.',
    );
    expect(ollama.chats.length).toBe(before);

    rerender(<BulkTodoReview llm={llm(ollama.url)} vaultPath={suite.vaultPath} />);
    ollama.reply('Everything looks fine to me.');
    await userEvent.click(screen.getByRole('button', { name: 'AI review (optional)' }));
    expect((await screen.findByRole('alert')).textContent).toBe('AI review failed: AI did not return a JSON list.');
    // The list and the selection stay as they were.
    expect(counter()).toBe('4 of 4 selected');
  }, 60_000);

  it('completing one item uses the singular', async () => {
    await writeVault();
    render(<BulkTodoReview llm={llm(ollama.url)} vaultPath={suite.vaultPath} />);
    await userEvent.click(screen.getByRole('button', { name: 'Scan open to-dos' }));
    await waitFor(() => expect(counter()).toBe('4 of 4 selected'));
    await userEvent.click(screen.getByRole('button', { name: 'Select none' }));
    await userEvent.click(box('Refer to physio'));
    await userEvent.click(screen.getByRole('button', { name: 'Mark 1 selected done' }));
    expect(await screen.findByText('Marked 1 to-do done. Re-scanning…')).toBeTruthy();
  });
});
