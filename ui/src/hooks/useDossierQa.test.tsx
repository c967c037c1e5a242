// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { saveReport, savePatientMetadata } from '../commands';
import { setPrivacyMode } from '../foundation';
import { startFakeOllama, useHost, type FakeOllama } from '../testing';
import { buildDossierContext } from '../foundation/dossierPrompt';
import { useDossierQa, type QuestionProfile } from './useDossierQa';

const suite = useHost();
let ollama: FakeOllama;
const PERSON = 'Kees Bakker (1970-05-05)';
const EPISODE = 'Episode_2026-01-10';
const DOMAIN = 'Occupational Medicine';

beforeAll(async () => {
  ollama = await startFakeOllama();
  setPrivacyMode('protected');
  await savePatientMetadata({
    patient: PERSON,
    metadata: { name: 'Kees Bakker', date_of_birth: '1970-05-05', first_name: 'Kees', last_name: 'Bakker' },
    vaultPath: suite.vaultPath,
  });
  // Three reports, oldest first, of about 30,000, 20,000 and 25,000 characters.
  for (const [date, size, word] of [
    ['2026-01-10', 30_000, 'oldest'],
    ['2026-01-20', 20_000, 'middle'],
    ['2026-01-30', 25_000, 'newest'],
  ] as const) {
    await saveReport({
      title: `Visit ${word}`,
      content: `Bakker ${word}. ${'x'.repeat(size)}`,
      reportType: 'consultation',
      patientName: PERSON,
      episodeName: EPISODE,
      specialty: DOMAIN,
      reportDate: date,
      vaultPath: suite.vaultPath,
    });
  }
});
afterAll(() => ollama.close());

function profile(): QuestionProfile {
  return {
    provider: 'ollama',
    model: 'llama3.2:latest',
    apiKey: ollama.url,
    maxTokens: 512,
    temperature: 0.2,
    contextBudget: 50_000,
  };
}

describe('dossier questions', () => {
  it('drops the oldest report for the budget, protects the surname and labels a follow-up', async () => {
    const { result, unmount } = renderHook(() => useDossierQa());
    ollama.reply('[Q001] is improving.');
    await act(() =>
      result.current.askQuestion(
        { patient: PERSON, episode: EPISODE, specialty: DOMAIN },
        ' How is Bakker? ',
        profile(),
        suite.vaultPath,
        'Answer briefly.',
      ),
    );
    expect(result.current.error).toBe('');
    expect(result.current.contextTruncated).toBe(true);
    const sent = ollama.lastPrompt('user') ?? '';
    expect(
      sent.startsWith(
        '=== CONSULTATION REPORTS ===\n[Note: 1 older report(s) omitted due to context length limit]\n\n--- ',
      ),
    ).toBe(true);
    expect(sent).not.toContain('oldest');
    expect(sent).toContain('[Q001] newest');
    expect(sent).not.toContain('Bakker');
    expect(sent.endsWith('\n\nQuestion: How is [Q001]?')).toBe(true);
    expect(result.current.history).toEqual([{ question: 'How is Bakker?', answer: 'Bakker is improving.' }]);

    ollama.reply('Yes.');
    await act(() =>
      result.current.askQuestion(
        { patient: PERSON, episode: EPISODE, specialty: DOMAIN },
        'Can Bakker work?',
        profile(),
        suite.vaultPath,
        '',
      ),
    );
    const second = ollama.lastPrompt('user') ?? '';
    expect(second).toContain('Q1: How is [Q001]?\n\nA1: [Q001] is improving.');
    expect(second.endsWith('Follow-up question: Can [Q001] work?')).toBe(true);
    unmount();
  });

  it('tells the user when a scope has no reports or no key, and sends nothing', async () => {
    const { result, unmount } = renderHook(() => useDossierQa());
    const before = ollama.chats.length;
    await act(() =>
      result.current.askQuestion({ patient: 'Nobody (2000-01-01)' }, 'Q?', profile(), suite.vaultPath, ''),
    );
    expect(result.current.error).toBe('No reports found in this scope. There is nothing to ask about.');
    await act(() =>
      result.current.askQuestion({ patient: PERSON }, 'Q?', { ...profile(), apiKey: '' }, suite.vaultPath, ''),
    );
    expect(result.current.error).toBe('No API key configured. Please set one in Settings.');
    expect(ollama.chats.length).toBe(before);
    unmount();
  });
});

describe('the dossier context', () => {
  it('keeps everything that fits, and only the note when not even the newest fits', () => {
    const entries = [
      { path: 'a.md', content: 'aaa' },
      { path: 'b.md', content: 'bbb' },
    ];
    expect(buildDossierContext(entries, 1000)).toEqual({
      context: '--- a.md ---\naaa\n\n--- b.md ---\nbbb',
      truncated: false,
    });
    expect(buildDossierContext(entries, 5)).toEqual({
      context: '[Note: 2 older report(s) omitted due to context length limit]',
      truncated: true,
    });
  });
});
