import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  loadLibrary,
  readExportFile,
  saveLibrary as saveLibraryCommand,
  saveSpecialtiesList,
  writeExportFile,
} from '../commands';
import { confirm, dialog } from '../shell';
import {
  CATEGORY_DESCRIPTIONS_KEY,
  errorText,
  logger,
  readStoredText,
  storageKeys,
  writeStored,
  writeStoredJson,
  type InputTemplate,
  type Pipeline,
  type PipelineStep,
  type Snippet,
  type SpecialtyDefinition,
  type Template,
} from '../foundation';
import {
  initialLibraryState,
  libraryReducer,
  libraryRefusal,
  libraryValuesOf,
  readLibraryImport,
  selectedTemplateOf,
  type LibraryAction,
  type LibraryPromptKey,
  type LibraryState,
  type StarredKind,
  type TempLibrary,
} from '../foundation/libraryState';
import { localDateKey } from '../foundation/calendarDates';
import { buildLibraryDocument, initialLibraryValues, type LibraryValues } from '../foundation/libraryValues';
import { vaultPathArg } from '../foundation/vaultPathArg';
import type { ImportResult } from './useSettings';

// The page's library: live values for the consultation workflow and an editable copy for the
// library manager, kept in local storage, in the vault's library document and, for the domains,
// in the vault's specialties list. Stars are saved at once. The rules of the copy live in
// libraryReducer; this hook reads and writes and hands the changes to it.

export interface Library extends LibraryValues {
  selectedTemplate: Template | undefined;
}

export type { TempLibrary };

type Changes<T> = Partial<T>;

export interface LibraryActions {
  openLibrary: () => void;
  saveLibrary: () => Promise<void>;
  toggleTemplateStarred: (id: string) => Promise<void>;
  togglePipelineStarred: (id: string) => Promise<void>;
  toggleSnippetStarred: (id: string) => Promise<void>;
  addSnippet: () => void;
  updateSnippet: (id: string, changes: Changes<Snippet>) => void;
  deleteSnippet: (id: string) => void;
  copySnippet: (id: string) => void;
  toggleSnippetCategory: (id: string, category: string) => void;
  addTemplate: () => void;
  updateTemplate: (id: string, changes: Changes<Template>) => void;
  deleteTemplate: (id: string) => void;
  copyTemplate: (id: string) => void;
  toggleTemplateCategory: (id: string, category: string) => void;
  addCategory: (name: string) => void;
  renameCategory: (oldName: string, newName: string) => void;
  deleteCategory: (name: string) => void;
  updateCategoryDescription: (category: string, text: string) => void;
  addProfessionType: (name: string) => void;
  renameProfessionType: (oldName: string, newName: string) => void;
  deleteProfessionType: (name: string) => void;
  addInputTemplate: (field: string) => void;
  updateInputTemplate: (id: string, changes: Changes<InputTemplate>) => void;
  deleteInputTemplate: (id: string) => void;
  setDefaultInputTemplate: (id: string) => void;
  addPipeline: () => void;
  updatePipeline: (id: string, changes: Changes<Pipeline>) => void;
  deletePipeline: (id: string) => void;
  copyPipeline: (id: string) => void;
  togglePipelineCategory: (id: string, category: string) => void;
  addPipelineStep: (pipelineId: string) => void;
  updatePipelineStep: (pipelineId: string, stepId: string, changes: Changes<PipelineStep>) => void;
  deletePipelineStep: (pipelineId: string, stepId: string) => void;
  movePipelineStep: (pipelineId: string, stepId: string, direction: 'up' | 'down') => void;
  addSpecialty: (name: string, icon?: string) => void;
  updateSpecialty: (index: number, fields: Changes<SpecialtyDefinition>) => void;
  toggleSpecialtyStar: (index: number) => void;
  setPrimarySpecialty: (index: number) => void;
  deleteSpecialty: (index: number) => void;
  resetSpecialties: () => void;
  updateSystemPrompt: (text: string) => void;
  updateDossierQaPrompt: (text: string) => void;
  updateSummarySystemPrompt: (text: string) => void;
  updateSummaryUserPrompt: (text: string) => void;
  resetSystemPrompt: () => void;
  resetDossierQaPrompt: () => void;
  resetSummarySystemPrompt: () => void;
  resetSummaryUserPrompt: () => void;
  exportLibrary: () => Promise<void>;
  importLibrary: () => Promise<void>;
}

export interface UseLibraryResult {
  library: Library;
  tempLibrary: TempLibrary;
  saveError: string | null;
  setSaveError: (error: string | null) => void;
  lastImportResult: ImportResult | null;
  setLastImportResult: (result: ImportResult | null) => void;
  selectedCategoryFilter: string | null;
  setSelectedCategoryFilter: (category: string | null) => void;
  setSelectedTemplateId: (id: string) => void;
  setTempSnippets: (list: Snippet[]) => void;
  setTempTemplates: (list: Template[]) => void;
  setTempCategories: (list: string[]) => void;
  setTempProfessionTypes: (list: string[]) => void;
  setTempSpecialties: (list: SpecialtyDefinition[]) => void;
  setTempInputTemplates: (list: InputTemplate[]) => void;
  setTempPipelines: (list: Pipeline[]) => void;
  setTempSelectedTemplateId: (id: string) => void;
  setTempSystemPrompt: (text: string) => void;
  setEditingSnippetId: (id: string | null) => void;
  setEditingTemplateId: (id: string | null) => void;
  setEditingPipelineId: (id: string | null) => void;
  actions: LibraryActions;
}

function newId(): string {
  return crypto.randomUUID();
}

// The stored vault path as the commands take it: none means the default vault.
function storedVaultPath(): string | null {
  return vaultPathArg(readStoredText(storageKeys.VAULT_PATH));
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export function useLibrary(): UseLibraryResult {
  const [state, setState] = useState<LibraryState>(() => initialLibraryState(initialLibraryValues()));

  // The latest state, changed at once by every action: an action sees the changes of the actions
  // before it in the same event, and saving or exporting right after an edit takes that edit.
  const stateRef = useRef(state);
  const dispatch = useCallback((action: LibraryAction): LibraryState => {
    const before = stateRef.current;
    const refusal = libraryRefusal(before, action);
    if (refusal !== null) {
      logger.warn(refusal);
      return before;
    }
    const next = libraryReducer(before, action);
    if (next !== before) {
      stateRef.current = next;
      setState(next);
    }
    return next;
  }, []);
  const run = useCallback((action: LibraryAction): void => void dispatch(action), [dispatch]);

  const alive = useRef(true);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    alive.current = true;
    const pending = timers.current;
    return () => {
      alive.current = false;
      for (const t of pending) clearTimeout(t);
      pending.clear();
    };
  }, []);
  const nextTurn = useCallback((fn: () => void) => {
    const t = setTimeout(() => {
      timers.current.delete(t);
      fn();
    }, 0);
    timers.current.add(t);
  }, []);

  // The vault's library document at start; without a stored path, the default vault's.
  useEffect(() => {
    let cancelled = false;
    loadLibrary({ vaultPath: storedVaultPath() })
      .then((text) => {
        if (cancelled || !text) return;
        let doc: unknown;
        try {
          doc = JSON.parse(text);
        } catch (e) {
          logger.error('[Library] Failed to parse vault library file:', e);
          return;
        }
        if (!isRecord(doc)) return;
        const keepSelection = Boolean(readStoredText(storageKeys.SELECTED_TEMPLATE));
        run({ type: 'vaultLoaded', doc, keepSelection });
        logger.info('[Library] Loaded from vault file (_meta/library.json)');
      })
      .catch((e: unknown) => {
        if (!cancelled) logger.warn('[Library] Could not load from vault file:', e);
      });
    return () => {
      cancelled = true;
    };
  }, [run]);

  const setSaveError = useCallback((error: string | null) => run({ type: 'setSaveError', error }), [run]);
  const failed = useCallback(
    (what: string) => (e: unknown) => {
      logger.error(what, e);
      if (alive.current) setSaveError(errorText(e));
    },
    [setSaveError],
  );

  // ---- Saving --------------------------------------------------------------------------------

  const saveLibrary = useCallback(async () => {
    const saved = dispatch({ type: 'save' }).live;
    writeStoredJson(storageKeys.SNIPPETS, saved.snippets);
    writeStoredJson(storageKeys.TEMPLATES, saved.templates);
    writeStoredJson(storageKeys.CATEGORIES, saved.categories);
    writeStoredJson(CATEGORY_DESCRIPTIONS_KEY, saved.categoryDescriptions);
    writeStoredJson(storageKeys.PROFESSION_TYPES, saved.professionTypes);
    writeStoredJson(storageKeys.SPECIALTIES, saved.specialties);
    writeStoredJson(storageKeys.INPUT_TEMPLATES, saved.inputTemplates);
    writeStoredJson(storageKeys.PIPELINES, saved.pipelines);
    writeStored(storageKeys.SELECTED_TEMPLATE, saved.selectedTemplateId);
    writeStored(storageKeys.SYSTEM_PROMPT, saved.systemPrompt);
    writeStored(storageKeys.DOSSIER_QA_PROMPT, saved.dossierQaPrompt);
    writeStored(storageKeys.SUMMARY_SYSTEM_PROMPT, saved.summarySystemPrompt);
    writeStored(storageKeys.SUMMARY_USER_PROMPT, saved.summaryUserPrompt);

    // An empty vault path saves into the default vault.
    const vaultPath = storedVaultPath();
    const toVault = saveLibraryCommand({ libraryData: JSON.stringify(buildLibraryDocument(saved)), vaultPath }).catch(
      failed('[Library] Failed to save to vault file:'),
    );
    const specialties = saveSpecialtiesList({ specialties: saved.specialties, vaultPath }).catch(
      failed('Failed to sync specialties to vault:'),
    );
    await Promise.all([toVault, specialties]);
  }, [dispatch, failed]);

  // A star changes the live values and the copy, and the live values are stored at once.
  const toggleStar = useCallback(
    async (kind: StarredKind, id: string) => {
      const next = dispatch({ type: 'toggleStar', kind, id }).live;
      writeStoredJson(storageKeys.TEMPLATES, next.templates);
      writeStoredJson(storageKeys.PIPELINES, next.pipelines);
      writeStoredJson(storageKeys.SNIPPETS, next.snippets);
      await saveLibraryCommand({
        libraryData: JSON.stringify(buildLibraryDocument(next)),
        vaultPath: storedVaultPath(),
      }).catch(failed('[Library] Failed to persist favourites to vault:'));
    },
    [dispatch, failed],
  );

  // ---- Editable copy -------------------------------------------------------------------------

  const actions = useMemo<LibraryActions>(() => {
    // A copy opens for editing on the next turn, once the list shows it.
    const copyThenEdit = (
      action: LibraryAction,
      editing: 'editingSnippetId' | 'editingTemplateId' | 'editingPipelineId',
      copyId: string,
    ) => {
      const before = stateRef.current;
      if (dispatch(action) === before) return;
      nextTurn(() => run({ type: 'setTemp', values: { [editing]: copyId } }));
    };
    const setPrompt = (prompt: LibraryPromptKey) => (text: string) => run({ type: 'setPrompt', prompt, text });
    const resetPrompt = (prompt: LibraryPromptKey) => () => run({ type: 'resetPrompt', prompt });

    return {
      openLibrary: () => run({ type: 'open' }),
      saveLibrary,
      toggleTemplateStarred: (id) => toggleStar('templates', id),
      togglePipelineStarred: (id) => toggleStar('pipelines', id),
      toggleSnippetStarred: (id) => toggleStar('snippets', id),

      addSnippet: () => run({ type: 'addSnippet', id: newId() }),
      updateSnippet: (id, changes) => run({ type: 'updateSnippet', id, changes }),
      deleteSnippet: (id) => run({ type: 'deleteSnippet', id }),
      copySnippet: (id) => {
        const copyId = newId();
        copyThenEdit({ type: 'copySnippet', id, copyId }, 'editingSnippetId', copyId);
      },
      toggleSnippetCategory: (id, category) => run({ type: 'toggleSnippetCategory', id, category }),

      addTemplate: () => run({ type: 'addTemplate', id: newId() }),
      updateTemplate: (id, changes) => run({ type: 'updateTemplate', id, changes }),
      deleteTemplate: (id) => run({ type: 'deleteTemplate', id }),
      copyTemplate: (id) => {
        const copyId = newId();
        copyThenEdit({ type: 'copyTemplate', id, copyId }, 'editingTemplateId', copyId);
      },
      toggleTemplateCategory: (id, category) => run({ type: 'toggleTemplateCategory', id, category }),

      addCategory: (name) => run({ type: 'addCategory', name }),
      renameCategory: (oldName, newName) => run({ type: 'renameCategory', oldName, newName }),
      deleteCategory: (name) => run({ type: 'deleteCategory', name }),
      updateCategoryDescription: (category, text) => run({ type: 'describeCategory', category, text }),

      addProfessionType: (name) => run({ type: 'addProfessionType', name }),
      renameProfessionType: (oldName, newName) => run({ type: 'renameProfessionType', oldName, newName }),
      deleteProfessionType: (name) => run({ type: 'deleteProfessionType', name }),

      addInputTemplate: (field) => run({ type: 'addInputTemplate', field, id: newId() }),
      updateInputTemplate: (id, changes) => run({ type: 'updateInputTemplate', id, changes }),
      deleteInputTemplate: (id) => run({ type: 'deleteInputTemplate', id }),
      setDefaultInputTemplate: (id) => run({ type: 'setDefaultInputTemplate', id }),

      addPipeline: () => run({ type: 'addPipeline', id: newId(), stepId: newId() }),
      updatePipeline: (id, changes) => run({ type: 'updatePipeline', id, changes }),
      deletePipeline: (id) => run({ type: 'deletePipeline', id }),
      copyPipeline: (id) => {
        const source = stateRef.current.temp.pipelines.find((p) => p.id === id);
        const copyId = newId();
        const stepIds = (source?.steps ?? []).map(() => newId());
        copyThenEdit({ type: 'copyPipeline', id, copyId, stepIds }, 'editingPipelineId', copyId);
      },
      togglePipelineCategory: (id, category) => run({ type: 'togglePipelineCategory', id, category }),
      addPipelineStep: (pipelineId) => run({ type: 'addPipelineStep', pipelineId, stepId: newId() }),
      updatePipelineStep: (pipelineId, stepId, changes) =>
        run({ type: 'updatePipelineStep', pipelineId, stepId, changes }),
      deletePipelineStep: (pipelineId, stepId) => run({ type: 'deletePipelineStep', pipelineId, stepId }),
      movePipelineStep: (pipelineId, stepId, direction) =>
        run({ type: 'movePipelineStep', pipelineId, stepId, direction }),

      addSpecialty: (name, icon) => run({ type: 'addSpecialty', name, icon }),
      updateSpecialty: (index, fields) => run({ type: 'updateSpecialty', index, fields }),
      toggleSpecialtyStar: (index) => run({ type: 'toggleSpecialtyStar', index }),
      setPrimarySpecialty: (index) => run({ type: 'setPrimarySpecialty', index }),
      deleteSpecialty: (index) => run({ type: 'deleteSpecialty', index }),
      resetSpecialties: () => run({ type: 'resetSpecialties' }),

      updateSystemPrompt: setPrompt('systemPrompt'),
      updateDossierQaPrompt: setPrompt('dossierQaPrompt'),
      updateSummarySystemPrompt: setPrompt('summarySystemPrompt'),
      updateSummaryUserPrompt: setPrompt('summaryUserPrompt'),
      resetSystemPrompt: resetPrompt('systemPrompt'),
      resetDossierQaPrompt: resetPrompt('dossierQaPrompt'),
      resetSummarySystemPrompt: resetPrompt('summarySystemPrompt'),
      resetSummaryUserPrompt: resetPrompt('summaryUserPrompt'),

      exportLibrary: async () => {
        try {
          const doc = buildLibraryDocument(libraryValuesOf(stateRef.current.temp));
          const path = await dialog.save({
            defaultPath: `mavrel-vault-library-${localDateKey(new Date())}.json`,
            filters: [{ name: 'JSON', extensions: ['json'] }],
          });
          if (!path) return;
          await writeExportFile({ path, content: JSON.stringify(doc, null, 2) });
        } catch (e) {
          logger.error('Library export failed:', e);
        }
      },

      importLibrary: async () => {
        const chosen = await dialog.open({ multiple: false, filters: [{ name: 'JSON', extensions: ['json'] }] });
        if (typeof chosen !== 'string') return;
        try {
          const text = await readExportFile({ path: chosen });
          if (!alive.current) return;
          const imported = readLibraryImport(text);
          if (
            !(await confirm(
              'Are you sure? This will overwrite your current library content (templates, snippets, and prompts).',
            ))
          )
            return;
          if (!alive.current) return;
          run({ type: 'imported', imported });
        } catch (e) {
          if (!alive.current) return;
          run({
            type: 'setImportResult',
            result: { type: 'error', message: `Import error: ${e instanceof Error ? e.message : errorText(e)}` },
          });
        }
      },
    };
  }, [dispatch, nextTurn, run, saveLibrary, toggleStar]);

  const { live, temp, lastImportResult, saveError, selectedCategoryFilter } = state;
  const library = useMemo<Library>(() => ({ ...live, selectedTemplate: selectedTemplateOf(live) }), [live]);

  const setters = useMemo(() => {
    const setter =
      <K extends keyof TempLibrary>(key: K) =>
      (value: TempLibrary[K]) =>
        run({ type: 'setTemp', values: { [key]: value } });
    return {
      setLastImportResult: (result: ImportResult | null) => run({ type: 'setImportResult', result }),
      setSelectedCategoryFilter: (category: string | null) => run({ type: 'setCategoryFilter', category }),
      setSelectedTemplateId: (id: string) => run({ type: 'selectTemplate', id }),
      setTempSnippets: setter('snippets'),
      setTempTemplates: setter('templates'),
      setTempCategories: setter('categories'),
      setTempProfessionTypes: setter('professionTypes'),
      setTempSpecialties: setter('specialties'),
      setTempInputTemplates: setter('inputTemplates'),
      setTempPipelines: setter('pipelines'),
      setTempSelectedTemplateId: setter('selectedTemplateId'),
      setTempSystemPrompt: setter('systemPrompt'),
      setEditingSnippetId: setter('editingSnippetId'),
      setEditingTemplateId: setter('editingTemplateId'),
      setEditingPipelineId: setter('editingPipelineId'),
    };
  }, [run]);

  return {
    library,
    tempLibrary: temp,
    saveError,
    setSaveError,
    lastImportResult,
    selectedCategoryFilter,
    ...setters,
    actions,
  };
}
