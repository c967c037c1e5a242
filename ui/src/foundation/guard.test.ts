import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { getVaultIndex, saveReport } from '../commands';
import { startFakeOllama, startFakeServer, hostPerFile, type FakeOllama, type FakeServer } from '../testing';
import { errorText } from './errors';
import { guardedInvoke, setConsentHandler, setCreditGuard } from './guard';
import { setPrivacyMode } from './privacyMode';
import { pseudonymizeText, restoreFormPseudonyms } from './pseudonyms';
import type { CreditGuard } from './types';

const suite = hostPerFile();
let ollama: FakeOllama;
let cloud: FakeServer;

beforeAll(async () => {
  ollama = await startFakeOllama();
  cloud = await startFakeServer();
});
afterAll(async () => {
  await ollama.close();
  await cloud.close();
});
afterEach(() => {
  setConsentHandler(null);
  setCreditGuard(null);
  setPrivacyMode('protected');
});

const person = 'Anna de Wit';
const company = 'Bakkerij Zon';

function ollamaCall(systemPrompt: string, userPrompt: string) {
  return {
    provider: 'ollama',
    model: 'llama3.2:latest',
    apiKey: ollama.url,
    maxTokens: 256,
    temperature: 0.2,
    systemPrompt,
    userPrompt,
  };
}

function cloudCall() {
  return {
    provider: 'Mavrel-Cloud',
    model: 'claude-opus-5',
    apiKey: 'install-key',
    endpoint: cloud.url,
    maxTokens: 256,
    temperature: 0.4,
    systemPrompt: 'You write reports.',
    userPrompt: 'Short note.',
  };
}

function creditGuard(credit = true): CreditGuard & { [K in keyof CreditGuard]: ReturnType<typeof vi.fn> } {
  return { ensureCredit: vi.fn(() => credit), afterCall: vi.fn(), onOutOfCredit: vi.fn() };
}

describe('the host transport', () => {
  it('stores a report and lists it in the vault index', async () => {
    const { vaultPath } = suite;
    const folder = `${person} (1980-02-03)`;
    const filename = await saveReport({
      title: 'Consult',
      content: '# Consult\n\nBack at work.',
      reportType: 'consultation',
      patientName: folder,
      episodeName: 'Episode_2026-03-01',
      specialty: 'Occupational Medicine',
      vaultPath,
    });
    const index = await getVaultIndex({ vaultPath });
    expect(index[folder].specialties['Occupational Medicine'].episodes['Episode_2026-03-01']).toContain(filename);
  });

  it('sends the pseudonymised report text to the model and shows the names in the answer', async () => {
    ollama.reply((req) => `Advies voor ${req.messages.at(-1)?.content.match(/\[P001\]/)?.[0]} bij [C001].`);
    const text = `${person} werkt bij ${company}. ${person.toUpperCase()} voelt zich beter.`;
    const protectedText = pseudonymizeText(text, person, company);
    const answer = await guardedInvoke('generate_report', ollamaCall('Schrijf een advies.', protectedText), {
      mustNotContain: [person, company],
    });
    expect(ollama.lastPrompt()).toBe('[P001] werkt bij [C001]. [P001] voelt zich beter.');
    expect(restoreFormPseudonyms(answer, person, company)).toBe(`Advies voor ${person} bij ${company}.`);
  });
});

describe('the privacy guard', () => {
  it.each([
    [
      1,
      [person],
      'Privacy guard: anonymisation left 1 real name in the outgoing text — the call was blocked. Nothing was sent.',
    ],
    [
      2,
      [person, company],
      'Privacy guard: anonymisation left 2 real names in the outgoing text — the call was blocked. Nothing was sent.',
    ],
  ])('refuses a prompt with %i leftover name(s) when the user declines', async (_n, names, message) => {
    const asked: string[][] = [];
    setConsentHandler(async (found) => {
      asked.push(found);
      return false;
    });
    const sent = ollama.chats.length;
    await expect(
      guardedInvoke('generate_report', ollamaCall(`Over ${company}.`, `Over ${person}.`), { mustNotContain: names }),
    ).rejects.toThrow(message);
    expect(asked).toEqual([names]);
    expect(ollama.chats.length).toBe(sent);
  });

  it('refuses without a consent handler, and sends once the user agrees', async () => {
    const args = ollamaCall('Rapport.', `Gesprek met ${person}.`);
    await expect(guardedInvoke('generate_report', args, { mustNotContain: [person] })).rejects.toThrow(
      'left 1 real name',
    );
    setConsentHandler(async () => true);
    ollama.reply('Verzonden.');
    await expect(guardedInvoke('generate_report', args, { mustNotContain: [person] })).resolves.toBe('Verzonden.');
  });

  it('counts a failing consent handler as no', async () => {
    setConsentHandler(() => Promise.reject(new Error('dialog gone')));
    await expect(
      guardedInvoke('generate_report', ollamaCall('x', person), { mustNotContain: [person] }),
    ).rejects.toThrow('Privacy guard');
  });

  it('sends a prompt full of names without asking in the mode "open"', async () => {
    setPrivacyMode('open');
    const handler = vi.fn(async () => false);
    setConsentHandler(handler);
    ollama.reply('Open.');
    await expect(
      guardedInvoke('generate_report', ollamaCall(person, company), { mustNotContain: [person, company] }),
    ).resolves.toBe('Open.');
    expect(handler).not.toHaveBeenCalled();
  });
});

describe('the cloud credit guard', () => {
  it('refuses a cloud call without credit and sends nothing', async () => {
    const guard = creditGuard(false);
    setCreditGuard(guard);
    const before = cloud.requests.length;
    await expect(guardedInvoke('generate_report', cloudCall())).rejects.toThrow('Out of credit — top up to continue.');
    expect(cloud.requests.length).toBe(before);
    expect(guard.afterCall).not.toHaveBeenCalled();
  });

  it('turns the service budget refusal into the out-of-credit message and refreshes the balance', async () => {
    cloud.route('POST /chat/completions', {
      status: 402,
      body: { error: { message: 'ExceededBudget: Budget has been exceeded! Current cost: 5.01' } },
    });
    const guard = creditGuard();
    setCreditGuard(guard);
    const failure = await guardedInvoke('generate_report', cloudCall()).catch((e: unknown) => e);
    expect(errorText(failure)).toBe('Out of credit — top up to continue.');
    expect((failure as Error).cause).toMatchObject({ type: 'ApiError' });
    expect(guard.onOutOfCredit).toHaveBeenCalledTimes(1);
    expect(guard.afterCall).toHaveBeenCalledTimes(1);
  });

  it('passes other failures on unchanged and refreshes after a successful call', async () => {
    const guard = creditGuard();
    setCreditGuard(guard);
    cloud.route('POST /chat/completions', { status: 500, body: { error: { message: 'upstream down' } } });
    const failure = await guardedInvoke('generate_report', cloudCall()).catch((e: unknown) => e);
    expect(errorText(failure)).toBe('upstream down');
    cloud.route('POST /chat/completions', { body: { choices: [{ message: { content: 'Klaar.' } }] } });
    await expect(guardedInvoke('generate_report', cloudCall())).resolves.toBe('Klaar.');
    expect(guard.afterCall).toHaveBeenCalledTimes(2);
    expect(guard.onOutOfCredit).not.toHaveBeenCalled();
  });

  it('leaves a budget failure of another provider as it is, without credit checks', async () => {
    const guard = creditGuard(false);
    setCreditGuard(guard);
    ollama.reply({ status: 400, body: { error: 'exceededBudget for this key' } });
    const failure = await guardedInvoke('generate_report', ollamaCall('a', 'b')).catch((e: unknown) => e);
    expect(errorText(failure)).not.toBe('Out of credit — top up to continue.');
    expect(errorText(failure)).toContain('exceededBudget');
    expect(guard.ensureCredit).not.toHaveBeenCalled();
    expect(guard.afterCall).not.toHaveBeenCalled();
  });
});
