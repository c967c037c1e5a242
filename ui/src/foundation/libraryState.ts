import { setTemplateCategories } from './frontmatter';
import {
  applyVaultLibrary,
  normalizePrimarySpecialty,
  readDomains,
  readSnippet,
  readTemplate,
  union,
  type LibraryValues,
} from './libraryValues';
import { RESERVED_PLACEHOLDERS } from './placeholders';
import {
  DOCTOR_INPUT_CONTENT,
  PATIENT_DETAILS_INPUT_CONTENT,
  defaultDomains,
  defaultDossierQaPrompt,
  defaultSummarySystemPrompt,
  defaultSummaryUserPrompt,
  defaultSystemPrompt,
} from './presets/fallbacks';
import { withoutByteOrderMark } from './settingsDocument';
import type { ImportResult } from './settingsState';
import type { InputTemplate, Pipeline, PipelineStep, Snippet, SpecialtyDefinition, Template } from './types';

// The library as one state: the live values the consultation workflow reads and the editable copy
// the library manager changes, which replaces the live values only when saved. Stars are the
// exception: they change both at once, because they are saved at once.

export interface TempLibrary extends LibraryValues {
  editingSnippetId: string | null;
  editingTemplateId: string | null;
  editingPipelineId: string | null;
}

export interface LibraryState {
  live: LibraryValues;
  temp: TempLibrary;
  saveError: string | null;
  lastImportResult: ImportResult | null;
  selectedCategoryFilter: string | null;
}

export type StarredKind = 'templates' | 'pipelines' | 'snippets';
export type LibraryPromptKey = 'systemPrompt' | 'dossierQaPrompt' | 'summarySystemPrompt' | 'summaryUserPrompt';

// An export file read and checked: it holds template and snippet lists; the other fields are taken
// when they are usable.
export type LibraryImport = Record<string, unknown> & { templates: Template[]; snippets: Snippet[] };

// The changes of the editable copy alone. New items come with their ids, made by the caller.
export type WorkingCopyAction =
  | { type: 'setTemp'; values: Partial<TempLibrary> }
  | { type: 'addSnippet'; id: string }
  | { type: 'updateSnippet'; id: string; changes: Partial<Snippet> }
  | { type: 'deleteSnippet'; id: string }
  | { type: 'copySnippet'; id: string; copyId: string }
  | { type: 'toggleSnippetCategory'; id: string; category: string }
  | { type: 'addTemplate'; id: string }
  | { type: 'updateTemplate'; id: string; changes: Partial<Template> }
  | { type: 'deleteTemplate'; id: string }
  | { type: 'copyTemplate'; id: string; copyId: string }
  | { type: 'toggleTemplateCategory'; id: string; category: string }
  | { type: 'addCategory'; name: string }
  | { type: 'renameCategory'; oldName: string; newName: string }
  | { type: 'deleteCategory'; name: string }
  | { type: 'describeCategory'; category: string; text: string }
  | { type: 'addProfessionType'; name: string }
  | { type: 'renameProfessionType'; oldName: string; newName: string }
  | { type: 'deleteProfessionType'; name: string }
  | { type: 'addInputTemplate'; field: string; id: string }
  | { type: 'updateInputTemplate'; id: string; changes: Partial<InputTemplate> }
  | { type: 'deleteInputTemplate'; id: string }
  | { type: 'setDefaultInputTemplate'; id: string }
  | { type: 'addPipeline'; id: string; stepId: string }
  | { type: 'updatePipeline'; id: string; changes: Partial<Pipeline> }
  | { type: 'deletePipeline'; id: string }
  // One new step id for each step of the source, in order.
  | { type: 'copyPipeline'; id: string; copyId: string; stepIds: readonly string[] }
  | { type: 'togglePipelineCategory'; id: string; category: string }
  | { type: 'addPipelineStep'; pipelineId: string; stepId: string }
  | { type: 'updatePipelineStep'; pipelineId: string; stepId: string; changes: Partial<PipelineStep> }
  | { type: 'deletePipelineStep'; pipelineId: string; stepId: string }
  | { type: 'movePipelineStep'; pipelineId: string; stepId: string; direction: 'up' | 'down' }
  | { type: 'addSpecialty'; name: string; icon?: string }
  | { type: 'updateSpecialty'; index: number; fields: Partial<SpecialtyDefinition> }
  | { type: 'toggleSpecialtyStar'; index: number }
  | { type: 'setPrimarySpecialty'; index: number }
  | { type: 'deleteSpecialty'; index: number }
  | { type: 'resetSpecialties' }
  | { type: 'setPrompt'; prompt: LibraryPromptKey; text: string }
  | { type: 'resetPrompt'; prompt: LibraryPromptKey };

export type LibraryAction =
  | WorkingCopyAction
  // The vault's library document, laid over the live values.
  | { type: 'vaultLoaded'; doc: Record<string, unknown>; keepSelection: boolean }
  | { type: 'selectTemplate'; id: string }
  // The manager opens on a copy of the live values, nothing expanded.
  | { type: 'open' }
  // The copy, made whole, becomes the live values.
  | { type: 'save' }
  | { type: 'toggleStar'; kind: StarredKind; id: string }
  // An export file, into the copy, with a note that it still has to be saved.
  | { type: 'imported'; imported: LibraryImport }
  | { type: 'setSaveError'; error: string | null }
  | { type: 'setImportResult'; result: ImportResult | null }
  | { type: 'setCategoryFilter'; category: string | null };

const NO_EDITING = { editingSnippetId: null, editingTemplateId: null, editingPipelineId: null };

export const IMPORT_SUCCESS: ImportResult = {
  type: 'success',
  message: "Library loaded! Click 'Save' to apply the changes.",
};

export const PROMPT_DEFAULTS: Readonly<Record<LibraryPromptKey, string>> = {
  systemPrompt: defaultSystemPrompt,
  dossierQaPrompt: defaultDossierQaPrompt,
  summarySystemPrompt: defaultSummarySystemPrompt,
  summaryUserPrompt: defaultSummaryUserPrompt,
};

export function initialLibraryState(values: LibraryValues): LibraryState {
  return {
    live: values,
    temp: { ...values, ...NO_EDITING },
    saveError: null,
    lastImportResult: null,
    selectedCategoryFilter: null,
  };
}

// The library values of a copy, without what the manager has expanded.
export function libraryValuesOf(t: LibraryValues): LibraryValues {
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

// The chosen template, else the first one when the choice names none.
export function selectedTemplateOf(v: LibraryValues): Template | undefined {
  return v.templates.find((t) => t.id === v.selectedTemplateId) ?? v.templates[0];
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

// An export file's text, read and checked; throws with the message the manager shows.
export function readLibraryImport(text: string): LibraryImport {
  const data: unknown = JSON.parse(withoutByteOrderMark(text));
  if (!isRecord(data)) throw new Error('Invalid file: expected a JSON object');
  if (!['templates', 'snippets', 'systemPrompt', 'pipelines'].some((k) => k in data))
    throw new Error('Invalid library file: missing expected fields (templates, snippets, systemPrompt, or pipelines)');
  if (!Array.isArray(data.templates) || !Array.isArray(data.snippets))
    throw new Error('Invalid library file. Must contain templates and snippets.');
  return data as LibraryImport;
}

function isReservedName(name: string | undefined): boolean {
  return name !== undefined && RESERVED_PLACEHOLDERS.includes(name);
}

// Why the library refuses this change, or null when it takes it. A refused change leaves the
// state as it is; the reason is for the log.
export function libraryRefusal(state: LibraryState, action: LibraryAction): string | null {
  const t = state.temp;
  switch (action.type) {
    case 'updateSnippet':
      return isReservedName(action.changes.name)
        ? `[Library] Snippet name "${action.changes.name}" is a reserved placeholder — update rejected.`
        : null;
    case 'updateTemplate':
      return isReservedName(action.changes.name)
        ? `[Library] Template name "${action.changes.name}" is a reserved placeholder — update rejected.`
        : null;
    case 'deleteTemplate':
      return t.templates.length <= 1 ? '[Library] Cannot delete the last template.' : null;
    case 'deleteInputTemplate': {
      const target = t.inputTemplates.find((x) => x.id === action.id);
      if (!target || t.inputTemplates.filter((x) => x.field === target.field).length > 1) return null;
      return `[Library] Cannot delete the last template for field type: ${target.field}`;
    }
    default:
      return null;
  }
}

function toggledIn(list: string[], item: string): string[] {
  return list.includes(item) ? list.filter((c) => c !== item) : [...list, item];
}

// The list with the item of this id changed; the same list when it holds no such item.
function mapItem<T extends { id: string }>(list: T[], id: string, change: (item: T) => T): T[] {
  return list.some((i) => i.id === id) ? list.map((i) => (i.id === id ? change(i) : i)) : list;
}

function withPipeline(
  t: TempLibrary,
  id: string,
  change: (p: Pipeline) => Pipeline | null,
): Partial<TempLibrary> | null {
  const p = t.pipelines.find((x) => x.id === id);
  if (!p) return null;
  const next = change(p);
  return next ? { pipelines: t.pipelines.map((x) => (x.id === id ? next : x)) } : null;
}

function inRange(t: TempLibrary, index: number): boolean {
  return index >= 0 && index < t.specialties.length;
}

// The domain at this index made primary (with episodes, always created), every other not.
function primaryAt(list: SpecialtyDefinition[], index: number): SpecialtyDefinition[] {
  return list.map((d, i) =>
    i === index ? { ...d, isPrimary: true, hasEpisodes: true, alwaysCreate: true } : { ...d, isPrimary: false },
  );
}

// A category renamed (to a name) or dropped (to null) in the list, the descriptions and every
// template and snippet that carries it; a template's front matter follows its categories.
function recategorized(t: TempLibrary, name: string, to: string | null): Partial<TempLibrary> {
  const change = (list: string[]) =>
    to === null ? list.filter((c) => c !== name) : list.map((c) => (c === name ? to : c));
  const descriptions = { ...t.categoryDescriptions };
  if (to !== null && name in descriptions) descriptions[to] = descriptions[name];
  delete descriptions[name];
  return {
    categories: change(t.categories),
    categoryDescriptions: descriptions,
    templates: t.templates.map((x) =>
      (x.categories ?? []).includes(name)
        ? { ...x, categories: change(x.categories), content: setTemplateCategories(x.content, change(x.categories)) }
        : x,
    ),
    snippets: t.snippets.map((s) =>
      (s.categories ?? []).includes(name) ? { ...s, categories: change(s.categories) } : s,
    ),
  };
}

function promptChange(prompt: LibraryPromptKey, text: string): Partial<TempLibrary> {
  const delta: Partial<TempLibrary> = {};
  delta[prompt] = text;
  return delta;
}

// A copy of a snippet or template under a new id and name: its text and categories, no star and
// no other settings. Null when the source is gone.
function textCopy(
  list: readonly (Snippet | Template)[],
  id: string,
  copyId: string,
  name: (source: string) => string,
): (Snippet & Template) | null {
  const source = list.find((x) => x.id === id);
  if (!source) return null;
  return { id: copyId, name: name(source.name), content: source.content, categories: [...(source.categories ?? [])] };
}

// What a change of the working copy replaces in it, or null when it changes nothing.
function workingCopyChange(t: TempLibrary, action: WorkingCopyAction): Partial<TempLibrary> | null {
  switch (action.type) {
    case 'setTemp':
      return action.values;

    case 'addSnippet':
      return {
        snippets: [...t.snippets, { id: action.id, name: 'new-snippet', content: '', categories: [] }],
        editingSnippetId: action.id,
      };
    case 'updateSnippet':
      return { snippets: mapItem(t.snippets, action.id, (s) => ({ ...s, ...action.changes })) };
    case 'deleteSnippet':
      return {
        snippets: t.snippets.filter((s) => s.id !== action.id),
        editingSnippetId: t.editingSnippetId === action.id ? null : t.editingSnippetId,
      };
    case 'copySnippet': {
      const copy = textCopy(t.snippets, action.id, action.copyId, (name) => `${name}-copy`);
      return copy && { snippets: [...t.snippets, copy] };
    }
    case 'toggleSnippetCategory':
      return {
        snippets: mapItem(t.snippets, action.id, (s) => ({
          ...s,
          categories: toggledIn(s.categories ?? [], action.category),
        })),
      };

    case 'addTemplate':
      return {
        templates: [...t.templates, { id: action.id, name: 'New Template', content: '', categories: [] }],
        editingTemplateId: action.id,
      };
    case 'updateTemplate':
      return { templates: mapItem(t.templates, action.id, (x) => ({ ...x, ...action.changes })) };
    case 'deleteTemplate':
      return {
        templates: t.templates.filter((x) => x.id !== action.id),
        editingTemplateId: t.editingTemplateId === action.id ? null : t.editingTemplateId,
      };
    case 'copyTemplate': {
      const copy = textCopy(t.templates, action.id, action.copyId, (name) => `${name} (Copy)`);
      return copy && { templates: [...t.templates, copy] };
    }
    case 'toggleTemplateCategory':
      return {
        templates: mapItem(t.templates, action.id, (x) => {
          const categories = toggledIn(x.categories ?? [], action.category);
          return { ...x, categories, content: setTemplateCategories(x.content, categories) };
        }),
      };

    // Categories are lower case and unique regardless of case.
    case 'addCategory': {
      const c = action.name.trim().toLowerCase();
      if (!c || t.categories.some((x) => x.toLowerCase() === c)) return null;
      return { categories: [...t.categories, c] };
    }
    case 'renameCategory': {
      const next = action.newName.trim().toLowerCase();
      if (!next || next === action.oldName) return null;
      return recategorized(t, action.oldName, next);
    }
    case 'deleteCategory':
      return recategorized(t, action.name, null);
    case 'describeCategory': {
      const descriptions = { ...t.categoryDescriptions };
      const trimmed = action.text.trim();
      if (trimmed) descriptions[action.category] = trimmed;
      else delete descriptions[action.category];
      return { categoryDescriptions: descriptions };
    }

    // Profession types keep their case and are unique regardless of it.
    case 'addProfessionType': {
      const p = action.name.trim();
      if (!p || t.professionTypes.some((x) => x.toLowerCase() === p.toLowerCase())) return null;
      return { professionTypes: [...t.professionTypes, p] };
    }
    case 'renameProfessionType': {
      const next = action.newName.trim();
      if (!next || next === action.oldName) return null;
      return { professionTypes: t.professionTypes.map((p) => (p === action.oldName ? next : p)) };
    }
    case 'deleteProfessionType':
      return { professionTypes: t.professionTypes.filter((p) => p !== action.name) };

    case 'addInputTemplate': {
      const details = action.field === 'patient_details';
      const added: InputTemplate = {
        id: action.id,
        name: details ? 'New Details Template' : 'New Doctor Input Template',
        content: details ? PATIENT_DETAILS_INPUT_CONTENT : DOCTOR_INPUT_CONTENT,
        field: action.field,
        isDefault: false,
      };
      return { inputTemplates: [...t.inputTemplates, added] };
    }
    case 'updateInputTemplate':
      return { inputTemplates: mapItem(t.inputTemplates, action.id, (x) => ({ ...x, ...action.changes })) };
    // The default of a field passes to the next template of that field.
    case 'deleteInputTemplate': {
      const target = t.inputTemplates.find((x) => x.id === action.id);
      if (!target) return null;
      let rest = t.inputTemplates.filter((x) => x.id !== action.id);
      if (target.isDefault) {
        const heir = rest.find((x) => x.field === target.field);
        rest = rest.map((x) => (x === heir ? { ...x, isDefault: true } : x));
      }
      return { inputTemplates: rest };
    }
    case 'setDefaultInputTemplate': {
      const target = t.inputTemplates.find((x) => x.id === action.id);
      if (!target) return null;
      return {
        inputTemplates: t.inputTemplates.map((x) =>
          x.field === target.field ? { ...x, isDefault: x.id === action.id } : x,
        ),
      };
    }

    case 'addPipeline': {
      const pipeline: Pipeline = {
        id: action.id,
        name: 'New Pipeline',
        description: '',
        categories: [],
        steps: [
          {
            id: action.stepId,
            name: 'Generate Report',
            type: 'llm',
            systemPrompt: '{{systemPrompt}}',
            userPromptTemplate: '{{userPrompt}}',
          },
        ],
      };
      return { pipelines: [...t.pipelines, pipeline], editingPipelineId: action.id };
    }
    case 'updatePipeline':
      return { pipelines: mapItem(t.pipelines, action.id, (p) => ({ ...p, ...action.changes })) };
    case 'deletePipeline':
      return {
        pipelines: t.pipelines.filter((p) => p.id !== action.id),
        editingPipelineId: t.editingPipelineId === action.id ? null : t.editingPipelineId,
      };
    case 'copyPipeline': {
      const source = t.pipelines.find((p) => p.id === action.id);
      if (!source) return null;
      const copy: Pipeline = {
        ...source,
        id: action.copyId,
        name: `${source.name} (Copy)`,
        categories: [...(source.categories ?? [])],
        steps: source.steps.map((s, i) => ({ ...s, id: action.stepIds[i] ?? `${action.copyId}-step-${i + 1}` })),
      };
      return { pipelines: [...t.pipelines, copy] };
    }
    case 'togglePipelineCategory':
      return {
        pipelines: mapItem(t.pipelines, action.id, (p) => ({
          ...p,
          categories: toggledIn(p.categories ?? [], action.category),
        })),
      };
    case 'addPipelineStep':
      return withPipeline(t, action.pipelineId, (p) => ({
        ...p,
        steps: [
          ...p.steps,
          { id: action.stepId, name: 'New Step', type: 'llm', systemPrompt: '', userPromptTemplate: '{{input}}' },
        ],
      }));
    case 'updatePipelineStep':
      return withPipeline(t, action.pipelineId, (p) => ({
        ...p,
        steps: p.steps.map((s) => (s.id === action.stepId ? { ...s, ...action.changes } : s)),
      }));
    // A pipeline keeps at least one step.
    case 'deletePipelineStep':
      return withPipeline(t, action.pipelineId, (p) =>
        p.steps.length <= 1 ? null : { ...p, steps: p.steps.filter((s) => s.id !== action.stepId) },
      );
    case 'movePipelineStep':
      return withPipeline(t, action.pipelineId, (p) => {
        const i = p.steps.findIndex((s) => s.id === action.stepId);
        const j = action.direction === 'up' ? i - 1 : i + 1;
        if (i < 0 || j < 0 || j >= p.steps.length) return null;
        const steps = [...p.steps];
        [steps[i], steps[j]] = [steps[j], steps[i]];
        return { ...p, steps };
      });

    // A new domain brings its category along, and (again) that category's description.
    case 'addSpecialty': {
      const n = action.name.trim();
      if (!n) return null;
      const exists = t.specialties.some((d) => d.name.toLowerCase() === n.toLowerCase());
      const specialties = exists
        ? t.specialties
        : [...t.specialties, { name: n, icon: action.icon || 'FileText', hasEpisodes: true, alwaysCreate: false }];
      const category = n.toLowerCase();
      return {
        specialties,
        categories: t.categories.includes(category) ? t.categories : [...t.categories, category],
        categoryDescriptions: { ...t.categoryDescriptions, [category]: `Templates and snippets for ${n}` },
      };
    }
    case 'updateSpecialty':
      if (!inRange(t, action.index)) return null;
      return {
        specialties: t.specialties.map((d, i) =>
          i === action.index ? { ...d, ...action.fields, hasEpisodes: true } : d,
        ),
      };
    case 'toggleSpecialtyStar':
      if (!inRange(t, action.index)) return null;
      return { specialties: t.specialties.map((d, i) => (i === action.index ? { ...d, starred: !d.starred } : d)) };
    case 'setPrimarySpecialty':
      if (!inRange(t, action.index)) return null;
      return { specialties: primaryAt(t.specialties, action.index) };
    // The last domain stays; a deleted primary passes to the first domain with episodes.
    case 'deleteSpecialty': {
      if (!inRange(t, action.index) || t.specialties.length <= 1) return null;
      const removed = t.specialties[action.index];
      const rest = t.specialties.filter((_, i) => i !== action.index);
      if (!removed.isPrimary) return { specialties: rest };
      const heir = rest.findIndex((d) => d.hasEpisodes);
      return { specialties: primaryAt(rest, heir < 0 ? 0 : heir) };
    }
    case 'resetSpecialties':
      return { specialties: readDomains(defaultDomains.map((d) => ({ ...d }))) };

    case 'setPrompt':
      return promptChange(action.prompt, action.text);
    case 'resetPrompt':
      return promptChange(action.prompt, PROMPT_DEFAULTS[action.prompt]);
  }
}

// The state with these parts of the copy replaced; the same state when they are already those.
function withTemp(state: LibraryState, delta: Partial<TempLibrary> | null): LibraryState {
  if (!delta) return state;
  const keys = Object.keys(delta) as (keyof TempLibrary)[];
  if (keys.every((k) => Object.is(delta[k], state.temp[k]))) return state;
  return { ...state, temp: { ...state.temp, ...delta } };
}

// The copy with an export file laid over it: lists united, descriptions merged, the rest taken
// only when the file has a usable value, and the file's template choice only when it names one of
// its templates.
function withImport(t: TempLibrary, data: LibraryImport): TempLibrary {
  const templates = data.templates.map(readTemplate);
  const next: TempLibrary = {
    ...t,
    snippets: data.snippets.map(readSnippet),
    templates,
    categories: union(t.categories, data.categories),
    professionTypes: union(t.professionTypes, data.professionTypes),
    categoryDescriptions: isRecord(data.categoryDescriptions)
      ? { ...t.categoryDescriptions, ...(data.categoryDescriptions as Record<string, string>) }
      : t.categoryDescriptions,
  };
  for (const key of Object.keys(PROMPT_DEFAULTS) as LibraryPromptKey[]) {
    const text = data[key];
    if (typeof text === 'string' && text) next[key] = text;
  }
  if (Array.isArray(data.inputTemplates) && data.inputTemplates.length > 0)
    next.inputTemplates = data.inputTemplates as InputTemplate[];
  if (Array.isArray(data.pipelines)) next.pipelines = data.pipelines as Pipeline[];
  if (Array.isArray(data.specialties)) next.specialties = readDomains(data.specialties as SpecialtyDefinition[]);
  if (typeof data.selectedTemplateId === 'string' && templates.some((x) => x.id === data.selectedTemplateId))
    next.selectedTemplateId = data.selectedTemplateId;
  return next;
}

function flipStar<T extends { id: string; starred?: boolean }>(list: T[], id: string): T[] {
  return list.map((i) => (i.id === id ? { ...i, starred: !i.starred } : i));
}

function withStarFlipped<V extends LibraryValues>(v: V, kind: StarredKind, id: string): V {
  switch (kind) {
    case 'templates':
      return { ...v, templates: flipStar(v.templates, id) };
    case 'pipelines':
      return { ...v, pipelines: flipStar(v.pipelines, id) };
    case 'snippets':
      return { ...v, snippets: flipStar(v.snippets, id) };
  }
}

export function libraryReducer(state: LibraryState, action: LibraryAction): LibraryState {
  if (libraryRefusal(state, action) !== null) return state;
  switch (action.type) {
    case 'vaultLoaded':
      return { ...state, live: applyVaultLibrary(state.live, action.doc, action.keepSelection) };
    case 'selectTemplate':
      return state.live.selectedTemplateId === action.id
        ? state
        : { ...state, live: { ...state.live, selectedTemplateId: action.id } };
    case 'open':
      return { ...state, temp: { ...libraryValuesOf(state.live), ...NO_EDITING } };
    // Templates take their categories from their front matter; the domains get exactly one primary.
    case 'save': {
      const t = state.temp;
      const live: LibraryValues = {
        ...libraryValuesOf(t),
        templates: t.templates.map(readTemplate),
        specialties: normalizePrimarySpecialty(t.specialties),
      };
      return { ...state, live, temp: { ...t, templates: live.templates, specialties: live.specialties } };
    }
    case 'toggleStar':
      return {
        ...state,
        live: withStarFlipped(state.live, action.kind, action.id),
        temp: withStarFlipped(state.temp, action.kind, action.id),
      };
    case 'imported':
      return { ...state, temp: withImport(state.temp, action.imported), lastImportResult: IMPORT_SUCCESS };
    case 'setSaveError':
      return state.saveError === action.error ? state : { ...state, saveError: action.error };
    case 'setImportResult':
      return state.lastImportResult === action.result ? state : { ...state, lastImportResult: action.result };
    case 'setCategoryFilter':
      return state.selectedCategoryFilter === action.category
        ? state
        : { ...state, selectedCategoryFilter: action.category };
    default:
      return withTemp(state, workingCopyChange(state.temp, action));
  }
}
