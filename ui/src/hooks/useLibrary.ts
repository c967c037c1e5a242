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
  DOCTOR_INPUT_CONTENT,
  PATIENT_DETAILS_INPUT_CONTENT,
  RESERVED_PLACEHOLDERS,
  defaultDomains,
  defaultDossierQaPrompt,
  defaultSummarySystemPrompt,
  defaultSummaryUserPrompt,
  defaultSystemPrompt,
  errorText,
  logger,
  readStoredText,
  setTemplateCategories,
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
  applyVaultLibrary,
  buildLibraryDocument,
  initialLibraryValues,
  normalizePrimarySpecialty,
  readDomains,
  readSnippet,
  readTemplate,
  union,
  type LibraryValues,
} from '../foundation/libraryValues';
import { utcDate, withoutByteOrderMark } from '../foundation/settingsDocument';
import type { ImportResult } from './useSettings';

// The page's library: live values for the consultation workflow and an editable copy for the
// library manager, kept in local storage, in the vault's library document and, for the domains,
// in the vault's specialties list. Stars are saved at once.

export interface Library extends LibraryValues {
  selectedTemplate: Template | undefined;
}

export interface TempLibrary extends LibraryValues {
  editingSnippetId: string | null;
  editingTemplateId: string | null;
  editingPipelineId: string | null;
}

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

const NO_EDITING = { editingSnippetId: null, editingTemplateId: null, editingPipelineId: null };

function values(t: TempLibrary | LibraryValues): LibraryValues {
  return {
    snippets: t.snippets,
    templates: t.templates,
    categories: t.categories,
    categoryDescriptions: t.categoryDescriptions,
    professionTypes: t.professionTypes,
    specialties: t.specialties,
    inputTemplates: t.inputTemplates,
    pipelines: t.pipelines,
    selectedTemplateId: t.selectedTemplateId,
    systemPrompt: t.systemPrompt,
    dossierQaPrompt: t.dossierQaPrompt,
    summarySystemPrompt: t.summarySystemPrompt,
    summaryUserPrompt: t.summaryUserPrompt,
  };
}

function toggledIn(list: string[], item: string): string[] {
  return list.includes(item) ? list.filter((c) => c !== item) : [...list, item];
}

function newId(): string {
  return crypto.randomUUID();
}

// The stored vault path as the commands take it: none means the default vault.
function vaultPathArg(): string | null {
  return readStoredText(storageKeys.VAULT_PATH) || null;
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export function useLibrary(): UseLibraryResult {
  const initial = useMemo(() => initialLibraryValues(), []);
  const [live, setLiveState] = useState<LibraryValues>(initial);
  const [temp, setTempState] = useState<TempLibrary>({ ...initial, ...NO_EDITING });
  const [saveError, setSaveError] = useState<string | null>(null);
  const [lastImportResult, setLastImportResult] = useState<ImportResult | null>(null);
  const [selectedCategoryFilter, setSelectedCategoryFilter] = useState<string | null>(null);

  // The latest values, for operations that read and change them in one step.
  const liveRef = useRef(live);
  const tempRef = useRef(temp);
  const setLive = useCallback((next: LibraryValues) => {
    liveRef.current = next;
    setLiveState(next);
  }, []);
  const setTemp = useCallback((next: TempLibrary) => {
    tempRef.current = next;
    setTempState(next);
  }, []);
  const editTemp = useCallback(
    (change: (t: TempLibrary) => Partial<TempLibrary> | null) => {
      const delta = change(tempRef.current);
      if (delta) setTemp({ ...tempRef.current, ...delta });
    },
    [setTemp],
  );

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
    loadLibrary({ vaultPath: vaultPathArg() })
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
        setLive(applyVaultLibrary(liveRef.current, doc, keepSelection));
        logger.info('[Library] Loaded from vault file (_meta/library.json)');
      })
      .catch((e: unknown) => {
        if (!cancelled) logger.warn('[Library] Could not load from vault file:', e);
      });
    return () => {
      cancelled = true;
    };
  }, [setLive]);

  const setSelectedTemplateId = useCallback(
    (id: string) => setLive({ ...liveRef.current, selectedTemplateId: id }),
    [setLive],
  );

  // ---- Saving --------------------------------------------------------------------------------

  const saveLibrary = useCallback(async () => {
    const t = tempRef.current;
    const saved: LibraryValues = {
      ...values(t),
      templates: t.templates.map(readTemplate),
      specialties: normalizePrimarySpecialty(t.specialties),
    };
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
    setLive(saved);
    setTemp({ ...t, templates: saved.templates, specialties: saved.specialties });

    // An empty vault path saves into the default vault.
    const vaultPath = vaultPathArg();
    const toVault = saveLibraryCommand({ libraryData: JSON.stringify(buildLibraryDocument(saved)), vaultPath }).catch(
      (e: unknown) => {
        logger.error('[Library] Failed to save to vault file:', e);
        if (alive.current) setSaveError(errorText(e));
      },
    );
    const specialties = saveSpecialtiesList({ specialties: saved.specialties, vaultPath }).catch((e: unknown) => {
      logger.error('Failed to sync specialties to vault:', e);
      if (alive.current) setSaveError(errorText(e));
    });
    await Promise.all([toVault, specialties]);
  }, [setLive, setTemp]);

  const persistStarred = useCallback(async (next: LibraryValues) => {
    writeStoredJson(storageKeys.TEMPLATES, next.templates);
    writeStoredJson(storageKeys.PIPELINES, next.pipelines);
    writeStoredJson(storageKeys.SNIPPETS, next.snippets);
    const vaultPath = vaultPathArg();
    try {
      await saveLibraryCommand({ libraryData: JSON.stringify(buildLibraryDocument(next)), vaultPath });
    } catch (e) {
      logger.error('[Library] Failed to persist favourites to vault:', e);
      if (alive.current) setSaveError(errorText(e));
    }
  }, []);

  const toggleStar = useCallback(
    (kind: 'templates' | 'pipelines' | 'snippets', id: string) => {
      const flip = <T extends { id: string; starred?: boolean }>(list: T[]): T[] =>
        list.map((i) => (i.id === id ? { ...i, starred: !i.starred } : i));
      const l = liveRef.current;
      const t = tempRef.current;
      const nextLive = { ...l, [kind]: flip(l[kind] as { id: string; starred?: boolean }[]) };
      setLive(nextLive);
      setTemp({ ...t, [kind]: flip(t[kind] as { id: string; starred?: boolean }[]) });
      return persistStarred(nextLive);
    },
    [persistStarred, setLive, setTemp],
  );

  // ---- Editable copy -------------------------------------------------------------------------

  const openLibrary = useCallback(() => setTemp({ ...values(liveRef.current), ...NO_EDITING }), [setTemp]);

  const reservedName = (name: string | undefined) => name !== undefined && RESERVED_PLACEHOLDERS.includes(name);

  const actions = useMemo<LibraryActions>(() => {
    const mapItem = <T extends { id: string }>(list: T[], id: string, change: (item: T) => T): T[] =>
      list.map((i) => (i.id === id ? change(i) : i));
    const withPipeline = (id: string, change: (p: Pipeline) => Pipeline | null) =>
      editTemp((t) => {
        const p = t.pipelines.find((x) => x.id === id);
        if (!p) return null;
        const next = change(p);
        return next ? { pipelines: t.pipelines.map((x) => (x.id === id ? next : x)) } : null;
      });

    return {
      openLibrary,
      saveLibrary,
      toggleTemplateStarred: (id) => toggleStar('templates', id),
      togglePipelineStarred: (id) => toggleStar('pipelines', id),
      toggleSnippetStarred: (id) => toggleStar('snippets', id),

      addSnippet: () =>
        editTemp((t) => {
          const id = newId();
          return {
            snippets: [...t.snippets, { id, name: 'new-snippet', content: '', categories: [] }],
            editingSnippetId: id,
          };
        }),
      updateSnippet: (id, changes) => {
        if (reservedName(changes.name)) {
          logger.warn(`[Library] Snippet name "${changes.name}" is a reserved placeholder — update rejected.`);
          return;
        }
        editTemp((t) => ({ snippets: mapItem(t.snippets, id, (s) => ({ ...s, ...changes })) }));
      },
      deleteSnippet: (id) =>
        editTemp((t) => ({
          snippets: t.snippets.filter((s) => s.id !== id),
          editingSnippetId: t.editingSnippetId === id ? null : t.editingSnippetId,
        })),
      copySnippet: (id) => {
        const source = tempRef.current.snippets.find((s) => s.id === id);
        if (!source) return;
        const copy: Snippet = {
          id: newId(),
          name: `${source.name}-copy`,
          content: source.content,
          categories: [...(source.categories ?? [])],
        };
        editTemp((t) => ({ snippets: [...t.snippets, copy] }));
        nextTurn(() => editTemp(() => ({ editingSnippetId: copy.id })));
      },
      toggleSnippetCategory: (id, category) =>
        editTemp((t) => ({
          snippets: mapItem(t.snippets, id, (s) => ({ ...s, categories: toggledIn(s.categories ?? [], category) })),
        })),

      addTemplate: () =>
        editTemp((t) => {
          const id = newId();
          return {
            templates: [...t.templates, { id, name: 'New Template', content: '', categories: [] }],
            editingTemplateId: id,
          };
        }),
      updateTemplate: (id, changes) => {
        if (reservedName(changes.name)) {
          logger.warn(`[Library] Template name "${changes.name}" is a reserved placeholder — update rejected.`);
          return;
        }
        editTemp((t) => ({ templates: mapItem(t.templates, id, (x) => ({ ...x, ...changes })) }));
      },
      deleteTemplate: (id) => {
        if (tempRef.current.templates.length <= 1) {
          logger.warn('[Library] Cannot delete the last template.');
          return;
        }
        editTemp((t) => ({
          templates: t.templates.filter((x) => x.id !== id),
          editingTemplateId: t.editingTemplateId === id ? null : t.editingTemplateId,
        }));
      },
      copyTemplate: (id) => {
        const source = tempRef.current.templates.find((x) => x.id === id);
        if (!source) return;
        const copy: Template = {
          id: newId(),
          name: `${source.name} (Copy)`,
          content: source.content,
          categories: [...(source.categories ?? [])],
        };
        editTemp((t) => ({ templates: [...t.templates, copy] }));
        nextTurn(() => editTemp(() => ({ editingTemplateId: copy.id })));
      },
      toggleTemplateCategory: (id, category) =>
        editTemp((t) => ({
          templates: mapItem(t.templates, id, (x) => {
            const categories = toggledIn(x.categories ?? [], category);
            return { ...x, categories, content: setTemplateCategories(x.content, categories) };
          }),
        })),

      addCategory: (name) =>
        editTemp((t) => {
          const c = name.trim().toLowerCase();
          if (!c || t.categories.some((x) => x.toLowerCase() === c)) return null;
          return { categories: [...t.categories, c] };
        }),
      renameCategory: (oldName, newName) =>
        editTemp((t) => {
          const next = newName.trim().toLowerCase();
          if (!next || next === oldName) return null;
          const swap = (list: string[]) => list.map((c) => (c === oldName ? next : c));
          const descriptions = { ...t.categoryDescriptions };
          if (oldName in descriptions) {
            descriptions[next] = descriptions[oldName];
            delete descriptions[oldName];
          }
          return {
            categories: swap(t.categories),
            categoryDescriptions: descriptions,
            templates: t.templates.map((x) =>
              (x.categories ?? []).includes(oldName)
                ? {
                    ...x,
                    categories: swap(x.categories),
                    content: setTemplateCategories(x.content, swap(x.categories)),
                  }
                : x,
            ),
            snippets: t.snippets.map((s) =>
              (s.categories ?? []).includes(oldName) ? { ...s, categories: swap(s.categories) } : s,
            ),
          };
        }),
      deleteCategory: (name) =>
        editTemp((t) => {
          const drop = (list: string[]) => list.filter((c) => c !== name);
          const descriptions = { ...t.categoryDescriptions };
          delete descriptions[name];
          return {
            categories: drop(t.categories),
            categoryDescriptions: descriptions,
            templates: t.templates.map((x) =>
              (x.categories ?? []).includes(name)
                ? {
                    ...x,
                    categories: drop(x.categories),
                    content: setTemplateCategories(x.content, drop(x.categories)),
                  }
                : x,
            ),
            snippets: t.snippets.map((s) =>
              (s.categories ?? []).includes(name) ? { ...s, categories: drop(s.categories) } : s,
            ),
          };
        }),
      updateCategoryDescription: (category, text) =>
        editTemp((t) => {
          const descriptions = { ...t.categoryDescriptions };
          const trimmed = text.trim();
          if (trimmed) descriptions[category] = trimmed;
          else delete descriptions[category];
          return { categoryDescriptions: descriptions };
        }),

      addProfessionType: (name) =>
        editTemp((t) => {
          const p = name.trim();
          if (!p || t.professionTypes.some((x) => x.toLowerCase() === p.toLowerCase())) return null;
          return { professionTypes: [...t.professionTypes, p] };
        }),
      renameProfessionType: (oldName, newName) =>
        editTemp((t) => {
          const next = newName.trim();
          if (!next || next === oldName) return null;
          return { professionTypes: t.professionTypes.map((p) => (p === oldName ? next : p)) };
        }),
      deleteProfessionType: (name) =>
        editTemp((t) => ({ professionTypes: t.professionTypes.filter((p) => p !== name) })),

      addInputTemplate: (field) =>
        editTemp((t) => ({
          inputTemplates: [
            ...t.inputTemplates,
            {
              id: newId(),
              name: field === 'patient_details' ? 'New Details Template' : 'New Doctor Input Template',
              content: field === 'patient_details' ? PATIENT_DETAILS_INPUT_CONTENT : DOCTOR_INPUT_CONTENT,
              field,
              isDefault: false,
            },
          ],
        })),
      updateInputTemplate: (id, changes) =>
        editTemp((t) => ({ inputTemplates: mapItem(t.inputTemplates, id, (x) => ({ ...x, ...changes })) })),
      deleteInputTemplate: (id) => {
        const t = tempRef.current;
        const target = t.inputTemplates.find((x) => x.id === id);
        if (!target) return;
        const sameField = t.inputTemplates.filter((x) => x.field === target.field);
        if (sameField.length <= 1) {
          logger.warn('[Library] Cannot delete the last template for field type:', target.field);
          return;
        }
        let rest = t.inputTemplates.filter((x) => x.id !== id);
        if (target.isDefault) {
          const heir = rest.find((x) => x.field === target.field);
          rest = rest.map((x) => (x === heir ? { ...x, isDefault: true } : x));
        }
        setTemp({ ...t, inputTemplates: rest });
      },
      setDefaultInputTemplate: (id) =>
        editTemp((t) => {
          const target = t.inputTemplates.find((x) => x.id === id);
          if (!target) return null;
          return {
            inputTemplates: t.inputTemplates.map((x) =>
              x.field === target.field ? { ...x, isDefault: x.id === id } : x,
            ),
          };
        }),

      addPipeline: () =>
        editTemp((t) => {
          const id = newId();
          const pipeline: Pipeline = {
            id,
            name: 'New Pipeline',
            description: '',
            categories: [],
            steps: [
              {
                id: newId(),
                name: 'Generate Report',
                type: 'llm',
                systemPrompt: '{{systemPrompt}}',
                userPromptTemplate: '{{userPrompt}}',
              },
            ],
          };
          return { pipelines: [...t.pipelines, pipeline], editingPipelineId: id };
        }),
      updatePipeline: (id, changes) =>
        editTemp((t) => ({ pipelines: mapItem(t.pipelines, id, (p) => ({ ...p, ...changes })) })),
      deletePipeline: (id) =>
        editTemp((t) => ({
          pipelines: t.pipelines.filter((p) => p.id !== id),
          editingPipelineId: t.editingPipelineId === id ? null : t.editingPipelineId,
        })),
      copyPipeline: (id) => {
        const source = tempRef.current.pipelines.find((p) => p.id === id);
        if (!source) return;
        const copy: Pipeline = {
          ...source,
          id: newId(),
          name: `${source.name} (Copy)`,
          categories: [...(source.categories ?? [])],
          steps: source.steps.map((s) => ({ ...s, id: newId() })),
        };
        editTemp((t) => ({ pipelines: [...t.pipelines, copy] }));
        nextTurn(() => editTemp(() => ({ editingPipelineId: copy.id })));
      },
      togglePipelineCategory: (id, category) =>
        editTemp((t) => ({
          pipelines: mapItem(t.pipelines, id, (p) => ({ ...p, categories: toggledIn(p.categories ?? [], category) })),
        })),
      addPipelineStep: (pipelineId) =>
        withPipeline(pipelineId, (p) => ({
          ...p,
          steps: [
            ...p.steps,
            { id: newId(), name: 'New Step', type: 'llm', systemPrompt: '', userPromptTemplate: '{{input}}' },
          ],
        })),
      updatePipelineStep: (pipelineId, stepId, changes) =>
        withPipeline(pipelineId, (p) => ({
          ...p,
          steps: p.steps.map((s) => (s.id === stepId ? { ...s, ...changes } : s)),
        })),
      deletePipelineStep: (pipelineId, stepId) =>
        withPipeline(pipelineId, (p) =>
          p.steps.length <= 1 ? null : { ...p, steps: p.steps.filter((s) => s.id !== stepId) },
        ),
      movePipelineStep: (pipelineId, stepId, direction) =>
        withPipeline(pipelineId, (p) => {
          const i = p.steps.findIndex((s) => s.id === stepId);
          const j = direction === 'up' ? i - 1 : i + 1;
          if (i < 0 || j < 0 || j >= p.steps.length) return null;
          const steps = [...p.steps];
          [steps[i], steps[j]] = [steps[j], steps[i]];
          return { ...p, steps };
        }),

      addSpecialty: (name, icon) =>
        editTemp((t) => {
          const n = name.trim();
          if (!n) return null;
          const exists = t.specialties.some((d) => d.name.toLowerCase() === n.toLowerCase());
          const specialties = exists
            ? t.specialties
            : [...t.specialties, { name: n, icon: icon || 'FileText', hasEpisodes: true, alwaysCreate: false }];
          const category = n.toLowerCase();
          return {
            specialties,
            categories: t.categories.includes(category) ? t.categories : [...t.categories, category],
            categoryDescriptions: { ...t.categoryDescriptions, [category]: `Templates and snippets for ${n}` },
          };
        }),
      updateSpecialty: (index, fields) =>
        editTemp((t) => {
          if (index < 0 || index >= t.specialties.length) return null;
          return {
            specialties: t.specialties.map((d, i) => (i === index ? { ...d, ...fields, hasEpisodes: true } : d)),
          };
        }),
      toggleSpecialtyStar: (index) =>
        editTemp((t) => {
          if (index < 0 || index >= t.specialties.length) return null;
          return { specialties: t.specialties.map((d, i) => (i === index ? { ...d, starred: !d.starred } : d)) };
        }),
      setPrimarySpecialty: (index) =>
        editTemp((t) => {
          if (index < 0 || index >= t.specialties.length) return null;
          return {
            specialties: t.specialties.map((d, i) =>
              i === index
                ? { ...d, isPrimary: true, hasEpisodes: true, alwaysCreate: true }
                : { ...d, isPrimary: false },
            ),
          };
        }),
      deleteSpecialty: (index) =>
        editTemp((t) => {
          if (index < 0 || index >= t.specialties.length || t.specialties.length <= 1) return null;
          const removed = t.specialties[index];
          let rest = t.specialties.filter((_, i) => i !== index);
          if (removed.isPrimary) {
            let heir = rest.findIndex((d) => d.hasEpisodes);
            if (heir < 0) heir = 0;
            rest = rest.map((d, i) =>
              i === heir
                ? { ...d, isPrimary: true, hasEpisodes: true, alwaysCreate: true }
                : { ...d, isPrimary: false },
            );
          }
          return { specialties: rest };
        }),
      resetSpecialties: () => editTemp(() => ({ specialties: readDomains(defaultDomains.map((d) => ({ ...d }))) })),

      updateSystemPrompt: (text) => editTemp(() => ({ systemPrompt: text })),
      updateDossierQaPrompt: (text) => editTemp(() => ({ dossierQaPrompt: text })),
      updateSummarySystemPrompt: (text) => editTemp(() => ({ summarySystemPrompt: text })),
      updateSummaryUserPrompt: (text) => editTemp(() => ({ summaryUserPrompt: text })),
      resetSystemPrompt: () => editTemp(() => ({ systemPrompt: defaultSystemPrompt })),
      resetDossierQaPrompt: () => editTemp(() => ({ dossierQaPrompt: defaultDossierQaPrompt })),
      resetSummarySystemPrompt: () => editTemp(() => ({ summarySystemPrompt: defaultSummarySystemPrompt })),
      resetSummaryUserPrompt: () => editTemp(() => ({ summaryUserPrompt: defaultSummaryUserPrompt })),

      exportLibrary: async () => {
        try {
          const doc = buildLibraryDocument(values(tempRef.current));
          const path = await dialog.save({
            defaultPath: `mavrel-vault-library-${utcDate()}.json`,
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
          const data: unknown = JSON.parse(withoutByteOrderMark(text));
          if (!isRecord(data)) throw new Error('Invalid file: expected a JSON object');
          if (!['templates', 'snippets', 'systemPrompt', 'pipelines'].some((k) => k in data))
            throw new Error(
              'Invalid library file: missing expected fields (templates, snippets, systemPrompt, or pipelines)',
            );
          if (!Array.isArray(data.templates) || !Array.isArray(data.snippets))
            throw new Error('Invalid library file. Must contain templates and snippets.');
          if (
            !(await confirm(
              'Are you sure? This will overwrite your current library content (templates, snippets, and prompts).',
            ))
          )
            return;
          if (!alive.current) return;
          const t = tempRef.current;
          const templates = (data.templates as Template[]).map(readTemplate);
          const next: TempLibrary = {
            ...t,
            snippets: (data.snippets as Snippet[]).map(readSnippet),
            templates,
            categories: union(t.categories, data.categories),
            professionTypes: union(t.professionTypes, data.professionTypes),
            categoryDescriptions: isRecord(data.categoryDescriptions)
              ? { ...t.categoryDescriptions, ...(data.categoryDescriptions as Record<string, string>) }
              : t.categoryDescriptions,
          };
          if (typeof data.systemPrompt === 'string' && data.systemPrompt) next.systemPrompt = data.systemPrompt;
          if (typeof data.dossierQaPrompt === 'string' && data.dossierQaPrompt)
            next.dossierQaPrompt = data.dossierQaPrompt;
          if (typeof data.summarySystemPrompt === 'string' && data.summarySystemPrompt)
            next.summarySystemPrompt = data.summarySystemPrompt;
          if (typeof data.summaryUserPrompt === 'string' && data.summaryUserPrompt)
            next.summaryUserPrompt = data.summaryUserPrompt;
          if (Array.isArray(data.inputTemplates) && data.inputTemplates.length > 0)
            next.inputTemplates = data.inputTemplates as InputTemplate[];
          if (Array.isArray(data.pipelines)) next.pipelines = data.pipelines as Pipeline[];
          if (Array.isArray(data.specialties))
            next.specialties = readDomains(data.specialties as SpecialtyDefinition[]);
          if (typeof data.selectedTemplateId === 'string' && templates.some((x) => x.id === data.selectedTemplateId))
            next.selectedTemplateId = data.selectedTemplateId;
          setTemp(next);
          setLastImportResult({ type: 'success', message: "Library loaded! Click 'Save' to apply the changes." });
        } catch (e) {
          if (!alive.current) return;
          setLastImportResult({
            type: 'error',
            message: `Import error: ${e instanceof Error ? e.message : errorText(e)}`,
          });
        }
      },
    };
  }, [editTemp, nextTurn, openLibrary, saveLibrary, setTemp, toggleStar]);

  const library = useMemo<Library>(
    () => ({
      ...live,
      selectedTemplate: live.templates.find((t) => t.id === live.selectedTemplateId) ?? live.templates[0],
    }),
    [live],
  );

  const setters = useMemo(() => {
    const setter =
      <K extends keyof TempLibrary>(key: K) =>
      (value: TempLibrary[K]) =>
        editTemp(() => ({ [key]: value }));
    return {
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
  }, [editTemp]);

  return {
    library,
    tempLibrary: temp,
    saveError,
    setSaveError,
    lastImportResult,
    setLastImportResult,
    selectedCategoryFilter,
    setSelectedCategoryFilter,
    setSelectedTemplateId,
    ...setters,
    actions,
  };
}
