// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SpecialtyDefinition } from '../foundation/types';
import { hostPerFile } from '../testing';
import { DomainRow } from './DomainRow';
import { HostedPromptCard } from './HostedPromptCard';
import { LibraryManagerDialog } from './LibraryManagerDialog';
import type { HostedPromptEntry, LibraryManagerActions, LibraryWorkingCopy } from './libraryTypes';

// The real command, counted.
const calls = vi.hoisted(() => ({ listHostedPrompts: 0 }));
vi.mock('../commands', async (importOriginal) => {
  const real = await importOriginal<typeof import('../commands')>();
  return {
    ...real,
    listHostedPrompts: (...args: Parameters<typeof real.listHostedPrompts>) => {
      calls.listHostedPrompts += 1;
      return real.listHostedPrompts(...args);
    },
  };
});

// The hosted-prompt service is out of reach here: its address fails at a closed local proxy.
hostPerFile({
  env: {
    https_proxy: 'http://127.0.0.1:9',
    HTTPS_PROXY: 'http://127.0.0.1:9',
    no_proxy: '127.0.0.1',
    NO_PROXY: '127.0.0.1',
  },
});
afterEach(() => cleanup());

const emptyLibrary: LibraryWorkingCopy = {
  snippets: [],
  templates: [],
  categories: [],
  categoryDescriptions: {},
  professionTypes: [],
  specialties: [],
  inputTemplates: [],
  pipelines: [],
  systemPrompt: '',
  selectedTemplateId: '',
  dossierQaPrompt: '',
  summarySystemPrompt: '',
  summaryUserPrompt: '',
  editingSnippetId: null,
  editingTemplateId: null,
  editingPipelineId: null,
};
const noActions = new Proxy({}, { get: () => () => undefined }) as LibraryManagerActions;

describe('server prompts', () => {
  it('loads the list once per opening, shows a failure and loads again on Refresh', async () => {
    calls.listHostedPrompts = 0;
    const props = {
      isOpen: true,
      onClose: () => undefined,
      onSave: () => undefined,
      tempLibrary: emptyLibrary,
      setEditingSnippetId: () => undefined,
      setEditingTemplateId: () => undefined,
      setEditingPipelineId: () => undefined,
      modelProfileOptions: [],
      actions: noActions,
      activeServerPromptId: null,
    };
    render(<LibraryManagerDialog {...props} />);
    const d = screen.getByTestId('library-manager');
    await userEvent.click(within(d).getByRole('tab', { name: 'Server Prompts' }));
    expect(await within(d).findByText("Couldn't load server prompts.")).toBeTruthy();
    await userEvent.click(within(d).getByRole('tab', { name: 'Snippets' }));
    await userEvent.click(within(d).getByRole('tab', { name: 'Server Prompts' }));
    expect(calls.listHostedPrompts).toBe(1);
    await userEvent.click(within(d).getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(calls.listHostedPrompts).toBe(2));
  });

  const prompt = (over: Partial<HostedPromptEntry>): HostedPromptEntry => ({
    prompt_id: 'consultation_report',
    model: 'claude-opus-4-7',
    environment: 'production',
    variables: ['transcription'],
    body_only_variables: [],
    ...over,
  });

  it('marks the active prompt and warns about missing models and variables', async () => {
    const used: string[] = [];
    render(
      <>
        <HostedPromptCard prompt={prompt({})} isActive onUse={(p) => used.push(p.prompt_id)} />
        <HostedPromptCard
          prompt={prompt({ prompt_id: 'letter', model: null, body_only_variables: ['a', 'b'] })}
          isActive={false}
          onUse={(p) => used.push(p.prompt_id)}
        />
        <HostedPromptCard prompt={prompt({ prompt_id: 'old', model: 'gpt-x' })} isActive={false} />
      </>,
    );
    const active = screen.getByTestId('hosted-prompt-consultation_report');
    expect(within(active).getByText('Active')).toBeTruthy();
    expect(within(active).queryByRole('button', { name: 'Use for generation' })).toBeNull();
    expect(within(active).getByText('{{transcription}}')).toBeTruthy();

    const letter = screen.getByTestId('hosted-prompt-letter');
    expect(
      within(letter).getByText('No model declared in the prompt frontmatter — the server may reject generations.'),
    ).toBeTruthy();
    expect(within(letter).getByText('Body uses variables missing from input.schema: a, b.')).toBeTruthy();
    await userEvent.click(within(letter).getByRole('button', { name: 'Use for generation' }));
    expect(used).toEqual(['letter']);

    const old = screen.getByTestId('hosted-prompt-old');
    expect(
      within(old).getByText(
        'Model "gpt-x" is not enabled on user keys (allowed: claude-opus-5, claude-opus-4-6, claude-opus-4-7, claude-opus-4-8, consult-oh) — the server may reject generations.',
      ),
    ).toBeTruthy();
    // Without a handler from the shell there is nothing to choose.
    expect(within(old).queryByRole('button', { name: 'Use for generation' })).toBeNull();
  });
});

describe('domain rows', () => {
  const domain = (over: Partial<SpecialtyDefinition>): SpecialtyDefinition => ({
    name: 'General',
    icon: 'FileText',
    hasEpisodes: true,
    alwaysCreate: true,
    ...over,
  });
  const row = (d: SpecialtyDefinition, onlyOne = false) => (
    <DomainRow
      domain={d}
      onlyOne={onlyOne}
      promptOpen={false}
      onToggleStar={() => undefined}
      onUpdate={() => undefined}
      onTogglePrompt={() => undefined}
      onDelete={() => undefined}
    />
  );

  it.each([
    [domain({}), true, 'The vault needs at least one domain', true],
    [
      domain({ isPrimary: true }),
      false,
      'Delete domain — another will take over as the fallback for saves that name no domain',
      false,
    ],
    [domain({ name: 'Lab' }), false, 'Delete domain', false],
  ])('delete button of %o (only one: %s)', (d, onlyOne, title, disabled) => {
    render(row(d, onlyOne));
    const button = screen.getByRole('button', { name: title });
    expect((button as HTMLButtonElement).disabled).toBe(disabled);
  });

  it('locks auto-create of the primary domain and shows no prompt dot for a blank prompt', () => {
    render(
      <>
        {row(domain({ isPrimary: true, systemPrompt: '   ' }))}
        {row(domain({ name: 'Lab', systemPrompt: 'Use lab terms.' }))}
      </>,
    );
    const [primaryBox, labBox] = screen.getAllByRole<HTMLInputElement>('checkbox', { name: 'Auto-create' });
    expect(primaryBox.disabled).toBe(true);
    expect(labBox.disabled).toBe(false);
    expect(within(screen.getByTestId('domain-General')).queryByTitle('Prompt set')).toBeNull();
    expect(within(screen.getByTestId('domain-Lab')).getByTitle('Prompt set')).toBeTruthy();
  });
});
