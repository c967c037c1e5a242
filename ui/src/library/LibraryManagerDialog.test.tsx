// @vitest-environment happy-dom
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useLayoutEffect, useState } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { createDefaultFormData } from '../foundation/formData';
import { setPrivacyMode } from '../foundation/privacyMode';
import type { LlmSettings } from '../foundation/types';
import { useLibrary, type UseLibraryResult } from '../hooks/useLibrary';
import { usePipelineRunner, type UsePipelineRunnerResult } from '../hooks/usePipelineRunner';
import { startFakeOllama, hostPerFile, quietConsole, type FakeOllama } from '../testing';
import { LibraryManagerDialog } from './LibraryManagerDialog';
import { scratchFolder } from '../testing/scratchFolder';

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

let lib: UseLibraryResult;
let runner: UsePipelineRunnerResult;

// The shell's library path in small: open copies the live library, Save makes it live and stores it.
function Shell() {
  const library = useLibrary();
  const pipelines = usePipelineRunner();
  useLayoutEffect(() => {
    lib = library;
    runner = pipelines;
  });
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        onClick={() => {
          library.actions.openLibrary();
          setOpen(true);
        }}
      >
        Open library
      </button>
      {open && (
        <LibraryManagerDialog
          isOpen
          onClose={() => setOpen(false)}
          onSave={() => void library.actions.saveLibrary()}
          tempLibrary={library.tempLibrary}
          setEditingSnippetId={library.setEditingSnippetId}
          setEditingTemplateId={library.setEditingTemplateId}
          setEditingPipelineId={library.setEditingPipelineId}
          modelProfileOptions={[{ id: 'local', name: 'Local Llama' }]}
          actions={library.actions}
          activeServerPromptId={null}
          lastImportResult={library.lastImportResult}
        />
      )}
    </>
  );
}

const dialog = () => screen.getByTestId('library-manager');
const tab = (name: string) => userEvent.click(within(dialog()).getByRole('tab', { name }));
const meta = (...parts: string[]) => join(suite.vaultPath, '_meta', ...parts);
const readJson = <T,>(path: string): T => JSON.parse(readFileSync(path, 'utf8')) as T;

async function openLibrary() {
  await userEvent.click(screen.getByRole('button', { name: 'Open library' }));
  return dialog();
}

async function rename(input: HTMLElement, text: string) {
  await userEvent.clear(input);
  await userEvent.type(input, text);
}

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('mv_vault_path', suite.vaultPath);
  setPrivacyMode('protected');
});
afterEach(() => cleanup());

describe('library manager over a vault', () => {
  it('saves an edit of every kind of item to the vault and reads them back', async () => {
    render(<Shell />);
    const d = await openLibrary();

    await userEvent.click(within(d).getByRole('button', { name: 'Add Snippet' }));
    await rename(within(d).getByRole('textbox', { name: 'Snippet name' }), 'greeting');
    await userEvent.click(within(d).getByRole('checkbox', { name: 'Generate as its own session document' }));

    await tab('Templates');
    await userEvent.click(within(d).getByRole('button', { name: 'Add Template' }));
    await rename(within(d).getByRole('textbox', { name: 'Template name' }), 'Intake letter');

    await tab('Input Templates');
    const details = within(d).getByRole('region', { name: 'Details' });
    await userEvent.click(within(details).getByRole('button', { name: 'Add' }));
    const names = within(details).getAllByRole<HTMLInputElement>('textbox', { name: 'Template name' });
    expect(names.at(-1)!.value).toBe('New Details Template');
    await rename(names.at(-1)!, 'Short details');

    await tab('Categories');
    await userEvent.type(within(d).getByRole('textbox', { name: 'New category name...' }), ' Memo {Enter}');
    expect(within(d).getByTestId('category-memo')).toBeTruthy();

    await tab('Profession types');
    await userEvent.type(within(d).getByRole('textbox', { name: 'New profession type...' }), 'Nurse');
    await userEvent.click(within(d).getByRole('button', { name: 'Add' }));

    await tab('Domains');
    await userEvent.type(within(d).getByRole('textbox', { name: 'New domain name...' }), '  Cardiology  {Enter}');
    expect(within(d).getByTestId('domain-Cardiology')).toBeTruthy();

    await tab('Pipelines');
    await userEvent.click(within(d).getByRole('button', { name: 'Add' }));
    await rename(within(d).getByRole('textbox', { name: 'Pipeline name' }), 'Two pass');

    await userEvent.click(within(d).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByTestId('library-manager')).toBeNull());
    await waitFor(() => expect(existsSync(meta('library.json'))).toBe(true));
    await waitFor(() => expect(readdirSync(meta('library', 'snippets')).length).toBeGreaterThan(0));

    const snippetFiles = readdirSync(meta('library', 'snippets')).map((f) =>
      readFileSync(meta('library', 'snippets', f), 'utf8'),
    );
    expect(snippetFiles.some((t) => /name: greeting/.test(t) && /sessionDocument: true/.test(t))).toBe(true);
    const templateFiles = readdirSync(meta('library', 'templates')).map((f) =>
      readFileSync(meta('library', 'templates', f), 'utf8'),
    );
    expect(templateFiles.some((t) => t.includes('name: Intake letter'))).toBe(true);
    const doc = readJson<{
      categories: string[];
      professionTypes: string[];
      pipelines: { name: string }[];
      inputTemplates: { name: string; field: string; isDefault: boolean }[];
      specialties: { name: string }[];
    }>(meta('library.json'));
    expect(doc.categories).toContain('memo');
    expect(doc.professionTypes).toContain('Nurse');
    expect(doc.pipelines.map((p) => p.name)).toContain('Two pass');
    expect(doc.inputTemplates).toContainEqual(
      expect.objectContaining({ name: 'Short details', field: 'patient_details', isDefault: false }),
    );
    expect(doc.specialties.map((s) => s.name)).toContain('Cardiology');
    await waitFor(() => expect(readFileSync(meta('specialties.json'), 'utf8')).toContain('"Cardiology"'));

    // A new start with nothing in local storage but the vault folder reads it all back.
    cleanup();
    localStorage.clear();
    localStorage.setItem('mv_vault_path', suite.vaultPath);
    render(<Shell />);
    await waitFor(() => expect(lib.library.pipelines.map((p) => p.name)).toContain('Two pass'));
    const again = await openLibrary();
    expect(within(again).getByText('greeting')).toBeTruthy();
    await tab('Templates');
    expect(within(again).getByText('Intake letter')).toBeTruthy();
    await tab('Categories');
    expect(within(again).getByTestId('category-memo')).toBeTruthy();
    await tab('Profession types');
    expect(within(again).getByText('Nurse')).toBeTruthy();
    await tab('Domains');
    expect(within(again).getByTestId('domain-Cardiology')).toBeTruthy();
    await tab('Input Templates');
    expect(
      within(again)
        .getAllByRole<HTMLInputElement>('textbox', { name: 'Template name' })
        .map((i) => i.value),
    ).toContain('Short details');
    expect(lib.library.snippets.find((s) => s.name === 'greeting')?.sessionDocument).toBe(true);
  }, 60_000);

  it('keeps a star through Cancel, and drops other edits', async () => {
    render(<Shell />);
    await waitFor(() => expect(lib.library.snippets.length).toBeGreaterThan(0));
    const d = await openLibrary();
    const first = lib.tempLibrary.snippets.find((s) => !s.starred)!;
    const card = within(d).getByTestId(`snippet-${first.id}`);
    await userEvent.click(within(card).getByRole('button', { name: 'Star as favourite' }));
    await userEvent.click(within(d).getByRole('button', { name: 'Add Snippet' }));
    await userEvent.click(within(d).getByRole('button', { name: 'Cancel' }));
    expect(lib.library.snippets.find((s) => s.id === first.id)?.starred).toBe(true);
    expect(lib.library.snippets.some((s) => s.name === 'new-snippet')).toBe(false);
    await waitFor(() => {
      const files = readdirSync(meta('library', 'snippets')).map((f) =>
        readFileSync(meta('library', 'snippets', f), 'utf8'),
      );
      expect(files.some((t) => t.includes(`id: ${first.id}`) && t.includes('starred: true'))).toBe(true);
    });
  }, 60_000);

  it('keeps a description typed with a rename under the new label, and the old label leaves library.json', async () => {
    render(<Shell />);
    const d = await openLibrary();
    await tab('Categories');
    await userEvent.type(within(d).getByRole('textbox', { name: 'New category name...' }), 'memo{Enter}');
    const row = within(d).getByTestId('category-memo');
    await userEvent.click(within(row).getByRole('button', { name: 'Edit' }));
    await userEvent.type(within(row).getByRole('textbox', { name: 'Category description' }), 'Short notes');
    await userEvent.click(within(row).getByRole('button', { name: 'Save' }));
    const again = within(d).getByTestId('category-memo');
    await userEvent.click(within(again).getByRole('button', { name: 'Edit' }));
    await rename(within(again).getByRole('textbox', { name: 'Category name' }), 'Letters');
    await rename(within(again).getByRole('textbox', { name: 'Category description' }), 'Letters to the GP');
    await userEvent.click(within(again).getByRole('button', { name: 'Save' }));
    expect(within(within(d).getByTestId('category-letters')).getByText('Letters to the GP')).toBeTruthy();

    await userEvent.click(within(d).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByTestId('library-manager')).toBeNull());
    await waitFor(() => {
      const doc = readJson<{ categories: string[]; categoryDescriptions: Record<string, string> }>(
        meta('library.json'),
      );
      expect(doc.categories).toContain('letters');
      expect(doc.categoryDescriptions.letters).toBe('Letters to the GP');
      expect(doc.categories).not.toContain('memo');
      expect(Object.keys(doc.categoryDescriptions)).not.toContain('memo');
    });
  }, 60_000);

  it('shows "Library loaded!" in the opening that imported, not in a later one', async () => {
    const file = join(scratchFolder('mv-lib-'), 'library.json');
    writeFileSync(file, JSON.stringify({ templates: [{ id: 'imp', name: 'Imported', content: 'X' }], snippets: [] }));
    render(<Shell />);
    const d = await openLibrary();
    suite.host.dialogs.answer('dialog:open', file);
    await userEvent.click(within(d).getByRole('button', { name: 'Import' }));
    expect((await within(d).findByRole('status')).textContent).toBe(
      "Library loaded! Click 'Save' to apply the changes.",
    );
    await userEvent.click(within(d).getByRole('button', { name: 'Cancel' }));
    const again = await openLibrary();
    expect(within(again).queryByText(/Library loaded!/)).toBeNull();
  });

  it('shows the singular and plural unknown-placeholder warning and the search finds nothing for spaces', async () => {
    render(<Shell />);
    const d = await openLibrary();
    await tab('Templates');
    const all = within(d).getAllByTestId(/^template-/).length;
    await userEvent.type(within(d).getByRole('searchbox', { name: 'Search templates...' }), '   ');
    expect(within(d).getAllByTestId(/^template-/).length).toBe(all);
    await userEvent.clear(within(d).getByRole('searchbox', { name: 'Search templates...' }));

    await userEvent.click(within(d).getByRole('button', { name: 'Add Template' }));
    const id = lib.tempLibrary.editingTemplateId!;
    act(() => lib.actions.updateTemplate(id, { content: 'Dear {{person_name}}, {{mystery}}' }));
    expect(within(d).getByRole('alert').textContent).toBe('Unknown placeholder: {{mystery}}');
    act(() => lib.actions.updateTemplate(id, { content: '{{mystery}} {{person_name}} {{other thing}} {{mystery}}' }));
    expect(within(d).getByRole('alert').textContent).toBe('Unknown placeholders: {{mystery}}, {{other thing}}');
  });
});

describe('pipelines', () => {
  it('edits a two-step pipeline, saves it and runs it against the local model', async () => {
    quietConsole('warn'); // the empty template of a new step is logged as it is filled in
    render(<Shell />);
    const d = await openLibrary();
    await tab('Pipelines');
    await userEvent.click(within(d).getByRole('button', { name: 'Add' }));
    await rename(within(d).getByRole('textbox', { name: 'Pipeline name' }), 'Advice check');
    expect(within(d).getByRole('button', { name: 'Cannot delete the last step' })).toHaveProperty('disabled', true);
    await userEvent.click(within(d).getByRole('button', { name: 'Add Step' }));
    expect(within(d).getByText('Steps (2)')).toBeTruthy();

    const second = within(d).getByTestId('pipeline-step-1');
    await rename(within(second).getByRole('textbox', { name: 'Step name' }), 'Rewrite advice');
    await userEvent.type(within(second).getByPlaceholderText('e.g. Beleid & Terugkoppeling'), 'Advice');
    await userEvent.type(within(second).getByPlaceholderText('e.g. NO_ISSUES_FOUND'), 'NO_CHANGES');
    expect(within(second).getByText('stop-if').getAttribute('title')).toBe(
      'Short-circuits if output contains: NO_CHANGES',
    );
    // An emptied field is removed, not stored as "".
    await userEvent.type(within(second).getByPlaceholderText('e.g. NO_ISSUES_FOUND'), 'X');
    await userEvent.clear(within(second).getByPlaceholderText('e.g. NO_ISSUES_FOUND'));
    await userEvent.type(within(second).getByPlaceholderText('e.g. NO_ISSUES_FOUND'), 'NO_CHANGES');

    // Moving the second step up and back down again.
    await userEvent.click(within(second).getByRole('button', { name: 'Move up' }));
    expect(
      within(within(d).getByTestId('pipeline-step-0')).getByRole<HTMLInputElement>('textbox', { name: 'Step name' })
        .value,
    ).toBe('Rewrite advice');
    await userEvent.click(within(within(d).getByTestId('pipeline-step-0')).getByRole('button', { name: 'Move down' }));

    await userEvent.click(within(d).getByRole('button', { name: 'Save' }));
    await waitFor(() => {
      const doc = readJson<{ pipelines: { name: string; steps: Record<string, unknown>[] }[] }>(meta('library.json'));
      const saved = doc.pipelines.find((p) => p.name === 'Advice check');
      expect(saved?.steps.map((s) => s.name)).toEqual(['Generate Report', 'Rewrite advice']);
      expect(saved?.steps[1]).toMatchObject({
        extractSection: 'Advice',
        stopIf: 'NO_CHANGES',
        userPromptTemplate: '{{input}}',
      });
      expect(saved?.steps[0]).not.toHaveProperty('stopIf');
    });

    const pipeline = lib.library.pipelines.find((p) => p.name === 'Advice check')!;
    const llmSettings: LlmSettings = {
      activeProfileId: 'local',
      credentials: { ollama: { apiKey: ollama.url } },
      profiles: [
        { id: 'local', name: 'Local Llama', provider: 'ollama', model: 'llama3', maxTokens: 2000, temperature: 0.2 },
      ],
    };
    ollama.reply('# Report\n\n## Advice\nRest at home.\n\n## Follow-up\nIn two weeks.');
    ollama.reply('Walk daily for thirty minutes.');
    let result: string | null = null;
    await act(async () => {
      result = await runner.runPipeline({
        pipeline,
        template: { name: 'Plain', content: 'Write the report.' },
        snippets: [],
        formData: createDefaultFormData(),
        systemPrompt: 'You write reports.',
        llmSettings,
        templates: [],
      });
    });
    expect(ollama.lastPrompt()).toBe('# Report\n\n## Advice\nRest at home.\n\n## Follow-up\nIn two weeks.');
    expect(result).toContain('## Advice\nWalk daily for thirty minutes.');
    expect(result).toContain('## Follow-up\nIn two weeks.');
    expect(result).not.toContain('Rest at home.');
    expect(runner.trace?.steps.map((s) => s.stepName)).toEqual(['Generate Report', 'Rewrite advice']);
  }, 60_000);

  it('asks before deleting a pipeline', async () => {
    render(<Shell />);
    const d = await openLibrary();
    await tab('Pipelines');
    await userEvent.click(within(d).getByRole('button', { name: 'Add' }));
    const before = lib.tempLibrary.pipelines.length;
    await userEvent.click(within(d).getByRole('button', { name: 'Delete pipeline' }));
    const confirm = await screen.findByRole('alertdialog', { name: 'Delete Pipeline' });
    expect(confirm.textContent).toContain('Delete "New Pipeline"? This cannot be undone.');
    await userEvent.click(within(confirm).getByRole('button', { name: 'Confirm' }));
    expect(lib.tempLibrary.pipelines.length).toBe(before - 1);
    expect(within(d).getByText('Select a pipeline to edit, or create a new one.')).toBeTruthy();
  });
});
