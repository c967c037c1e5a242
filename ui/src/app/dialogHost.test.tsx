// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { saveCompanyMetadata } from '../commands';
import { hostPerFile, startFakeOllama, startFakeServer, type FakeOllama, type FakeServer } from '../testing';
import { App } from './App';

const suite = hostPerFile();
let ollama: FakeOllama;
let site: FakeServer;

beforeAll(async () => {
  ollama = await startFakeOllama();
  site = await startFakeServer({
    'GET /praktijk': {
      headers: { 'content-type': 'text/html; charset=utf-8' },
      body: '<html><body><h1>Psychologenpraktijk Linde</h1><p>Bel 030-1234567 of mail info@linde.test.</p></body></html>',
    },
  });
});
afterAll(async () => {
  await ollama.close();
  await site.close();
});

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('mv_vault_path', suite.vaultPath);
});
afterEach(cleanup);

describe('dialogs opened from the page', () => {
  it('"New Company" hands over to the editor of the company it created; Escape then leaves no dialog open', async () => {
    render(<App />);
    await userEvent.click(await screen.findByTitle('Add new company'));
    const prompt = await screen.findByRole('dialog', { name: 'New Company' });
    await userEvent.type(screen.getByPlaceholderText('e.g. Acme Corp'), 'Haven BV');
    await userEvent.click(screen.getByRole('button', { name: 'Create & Configure' }));

    await screen.findByRole('dialog', { name: 'Haven BV' });
    expect(prompt.isConnected).toBe(false);
    fireEvent.keyDown(document, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    // Opened again, the prompt starts empty.
    await userEvent.click(screen.getByTitle('Add new company'));
    expect(screen.getByPlaceholderText<HTMLInputElement>('e.g. Acme Corp').value).toBe('');
  });

  it("a caregiver's details are filled in from its web page by the active model profile", async () => {
    await saveCompanyMetadata({
      metadata: { name: 'Praktijk Linde', organization_type: 'referral' },
      vaultPath: suite.vaultPath,
    });
    localStorage.setItem('mv_show_vault', 'true');
    localStorage.setItem(
      'mv_llm_settings',
      JSON.stringify({
        activeProfileId: 'local',
        profiles: [
          { id: 'local', name: 'Local', provider: 'ollama', model: 'llama3', maxTokens: 2048, temperature: 0.1 },
        ],
        credentials: { ollama: { apiKey: ollama.url } },
      }),
    );
    ollama.reply(
      'Hier is het resultaat: {"contact": {"phone": "030-1234567", "email": "info@linde.test"}, "notesSummary": "Kleine praktijk."}',
    );
    const user = userEvent.setup();
    render(<App />);
    await user.click(await screen.findByTitle('Companies'));
    await user.click(await screen.findByText('Praktijk Linde'));
    const editor = await screen.findByRole('dialog', { name: 'Praktijk Linde' });
    await user.type(within(editor).getByLabelText('Website-URL'), `${site.url}/praktijk`);
    await user.click(within(editor).getByRole('button', { name: 'Importeer gegevens' }));

    await within(editor).findByText(/^Ingevuld: /);
    expect(within(editor).getByLabelText<HTMLInputElement>('Phone').value).toBe('030-1234567');
    expect(within(editor).getByLabelText<HTMLInputElement>('Email').value).toBe('info@linde.test');
    expect(site.requestsTo('GET /praktijk')).toHaveLength(1);
    // The page's text went to the active profile's model.
    expect(ollama.chats).toHaveLength(1);
    expect(ollama.chats[0].model).toBe('llama3');
    expect(ollama.lastPrompt()).toContain('Bel 030-1234567');
    expect(ollama.lastPrompt('system')).toMatch(/^You extract structured contact details/);
  });
});
