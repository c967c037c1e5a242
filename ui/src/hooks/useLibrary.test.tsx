// @vitest-environment happy-dom
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { getSpecialtiesList, loadLibrary, saveLibrary as saveLibraryCommand } from '../commands';
import { presetLibrary } from '../foundation';
import { hostPerFile } from '../testing';
import { useLibrary } from './useLibrary';

const suite = hostPerFile();
afterEach(() => localStorage.clear());

async function freshVault(name: string): Promise<string> {
  const path = join(suite.host.root, name);
  await mkdir(path, { recursive: true });
  localStorage.setItem('mv_vault_path', path);
  return path;
}

describe('library', () => {
  it('starts from the preset and takes the vault document, keeping a stored template choice', async () => {
    const vault = await freshVault('lib-load');
    await saveLibraryCommand({
      vaultPath: vault,
      libraryData: JSON.stringify({
        version: '3.0',
        templates: [
          { id: 't-vault', name: 'Vault letter', content: '---\ncategories: [letter, qa]\n---\nBody', categories: [] },
        ],
        snippets: [{ id: 's1', name: 'greeting', content: 'Hello' }],
        selectedTemplateId: 't-vault',
        systemPrompt: 'Vault system prompt',
      }),
    });
    localStorage.setItem('mv_selected_template', 'default');
    const { result, unmount } = renderHook(() => useLibrary());
    expect(result.current.library.templates.length).toBe(presetLibrary.templates?.length);
    await waitFor(() => expect(result.current.library.systemPrompt).toBe('Vault system prompt'), { timeout: 10_000 });
    expect(result.current.library.templates.map((t) => t.id)).toEqual(['t-vault']);
    expect(result.current.library.templates[0].categories).toEqual(['letter', 'qa']);
    expect(result.current.library.snippets[0].categories).toEqual([]);
    // The stored choice wins; it names no template of the vault, so the first one is shown.
    expect(result.current.library.selectedTemplateId).toBe('default');
    expect(result.current.library.selectedTemplate?.id).toBe('t-vault');
    unmount();
  });

  it('saves a star at once while other edits of the manager stay unsaved', async () => {
    const vault = await freshVault('lib-star');
    const { result, unmount } = renderHook(() => useLibrary());
    const id = result.current.library.templates[1].id;
    act(() => {
      result.current.actions.openLibrary();
      result.current.actions.updateSystemPrompt('Unsaved draft');
    });
    await act(() => result.current.actions.toggleTemplateStarred(id));
    expect(result.current.library.templates[1].starred).toBe(true);
    expect(result.current.tempLibrary.templates[1].starred).toBe(true);
    expect(result.current.tempLibrary.systemPrompt).toBe('Unsaved draft');
    expect(result.current.library.systemPrompt).not.toBe('Unsaved draft');
    const stored = JSON.parse(localStorage.getItem('mv_templates') ?? '[]') as { id: string; starred?: boolean }[];
    expect(stored.find((t) => t.id === id)?.starred).toBe(true);
    expect(localStorage.getItem('mv_system_prompt')).toBeNull();
    const doc = JSON.parse((await loadLibrary({ vaultPath: vault })) ?? '{}') as {
      templates: { id: string; starred?: boolean }[];
      systemPrompt: string;
    };
    expect(doc.templates.find((t) => t.id === id)?.starred).toBe(true);
    expect(doc.systemPrompt).not.toBe('Unsaved draft');
    unmount();
  });

  it('saves domains with exactly one primary everywhere they are kept', async () => {
    const vault = await freshVault('lib-save');
    const { result, unmount } = renderHook(() => useLibrary());
    act(() => {
      result.current.actions.openLibrary();
      result.current.setTempSpecialties([
        { name: 'Admin', icon: 'Briefcase', hasEpisodes: true, alwaysCreate: false, isPrimary: true },
        { name: 'Occupational Medicine', icon: 'Stethoscope', hasEpisodes: true, alwaysCreate: false, isPrimary: true },
      ]);
    });
    await act(() => result.current.actions.saveLibrary());
    expect(result.current.saveError).toBeNull();
    const primaries = (list: { name: string; isPrimary?: boolean }[]) =>
      list.filter((d) => d.isPrimary).map((d) => d.name);
    expect(primaries(result.current.library.specialties)).toEqual(['Admin']);
    expect(result.current.library.specialties[0]).toMatchObject({ hasEpisodes: true, alwaysCreate: true });
    expect(primaries(JSON.parse(localStorage.getItem('mv_specialties') ?? '[]'))).toEqual(['Admin']);
    const doc = JSON.parse((await loadLibrary({ vaultPath: vault })) ?? '{}') as {
      specialties: { name: string; isPrimary?: boolean }[];
    };
    expect(primaries(doc.specialties)).toEqual(['Admin']);
    const list = await getSpecialtiesList({ vaultPath: vault });
    expect(primaries(list)).toEqual(['Admin']);
    unmount();
  });

  it('imports an export file that starts with a byte-order mark into the editable copy', async () => {
    await freshVault('lib-import');
    const file = join(suite.host.root, 'export.json');
    await writeFile(
      file,
      '\uFEFF' +
        JSON.stringify({
          templates: [{ id: 'imp', name: 'Imported', content: 'X' }],
          snippets: [],
          categories: ['report', 'imported'],
          selectedTemplateId: 'imp',
        }),
    );
    const { result, unmount } = renderHook(() => useLibrary());
    act(() => result.current.actions.openLibrary());
    suite.host.dialogs.answer('dialog:open', file);
    await act(() => result.current.actions.importLibrary());
    expect(result.current.lastImportResult).toEqual({
      type: 'success',
      message: "Library loaded! Click 'Save' to apply the changes.",
    });
    expect(result.current.tempLibrary.templates.map((t) => t.id)).toEqual(['imp']);
    expect(result.current.tempLibrary.selectedTemplateId).toBe('imp');
    expect(result.current.tempLibrary.categories.at(-1)).toBe('imported');
    expect(result.current.library.templates.some((t) => t.id === 'imp')).toBe(false);

    await writeFile(file, JSON.stringify({ templates: [] }));
    suite.host.dialogs.answer('dialog:open', file);
    await act(() => result.current.actions.importLibrary());
    expect(result.current.lastImportResult).toEqual({
      type: 'error',
      message: 'Import error: Invalid library file. Must contain templates and snippets.',
    });
    unmount();
  });
});
