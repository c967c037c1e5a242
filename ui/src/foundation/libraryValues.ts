import {
  CATEGORY_DESCRIPTIONS_KEY,
  defaultCategories,
  defaultDomains,
  defaultDossierQaPrompt,
  defaultInputTemplates,
  defaultPipelines,
  defaultProfessionTypes,
  defaultSummarySystemPrompt,
  defaultSummaryUserPrompt,
  defaultSystemPrompt,
  defaultTemplates,
  ensurePrimaryDomain,
  presetLibrary,
  readStoredJson,
  readStoredText,
  storageKeys,
  withTemplateCategories,
  type InputTemplate,
  type LibraryPreset,
  type Pipeline,
  type Snippet,
  type SpecialtyDefinition,
  type Template,
} from './index';

// The library's values: where they start from, how items read from any source are made whole,
// and the library document written to the vault and to export files.

export interface LibraryValues {
  snippets: Snippet[];
  templates: Template[];
  categories: string[];
  categoryDescriptions: Record<string, string>;
  professionTypes: string[];
  specialties: SpecialtyDefinition[];
  inputTemplates: InputTemplate[];
  pipelines: Pipeline[];
  selectedTemplateId: string;
  systemPrompt: string;
  dossierQaPrompt: string;
  summarySystemPrompt: string;
  summaryUserPrompt: string;
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function nonEmptyList<T>(v: unknown): v is T[] {
  return Array.isArray(v) && v.length > 0;
}

function nonEmptyText(v: unknown): v is string {
  return typeof v === 'string' && v !== '';
}

export function readSnippet(raw: Snippet): Snippet {
  return { ...raw, categories: Array.isArray(raw.categories) ? raw.categories : [] };
}

export function readTemplate(raw: Template): Template {
  return withTemplateCategories({ ...raw, categories: Array.isArray(raw.categories) ? raw.categories : [] });
}

export function readDomains(list: SpecialtyDefinition[]): SpecialtyDefinition[] {
  return ensurePrimaryDomain(list.map((d) => ({ ...d, icon: d.icon || 'FileText', hasEpisodes: true })));
}

// The list followed by every base entry it lacks.
export function withBase(list: string[], base: readonly string[]): string[] {
  return [...list, ...base.filter((b) => !list.includes(b))];
}

export function withMissingById<T extends { id: string }>(list: T[], extra: readonly T[]): T[] {
  const ids = new Set(list.map((i) => i.id));
  return [...list, ...extra.filter((i) => !ids.has(i.id))];
}

export function baseCategories(preset: LibraryPreset = presetLibrary): string[] {
  return nonEmptyList<string>(preset.categories) ? preset.categories : defaultCategories;
}

export function baseProfessionTypes(preset: LibraryPreset = presetLibrary): string[] {
  return nonEmptyList<string>(preset.professionTypes) ? preset.professionTypes : defaultProfessionTypes;
}

// The values at start, from local storage, the preset and the generic fallbacks.
export function initialLibraryValues(preset: LibraryPreset = presetLibrary): LibraryValues {
  const storedSnippets = readStoredJson<unknown>(storageKeys.SNIPPETS, null);
  const snippets = (Array.isArray(storedSnippets) ? (storedSnippets as Snippet[]) : []).map(readSnippet);
  for (const s of preset.snippets ?? []) {
    const clash = snippets.some((x) => (s.id && x.id === s.id) || x.name === s.name);
    if (!clash) snippets.push(readSnippet(s));
  }

  const storedTemplates = readStoredJson<unknown>(storageKeys.TEMPLATES, null);
  const templates = (
    nonEmptyList<Template>(storedTemplates)
      ? storedTemplates
      : nonEmptyList<Template>(preset.templates)
        ? preset.templates
        : defaultTemplates
  ).map(readTemplate);

  const storedCategories = readStoredJson<unknown>(storageKeys.CATEGORIES, null);
  const categories = Array.isArray(storedCategories)
    ? withBase(storedCategories as string[], baseCategories(preset))
    : [...baseCategories(preset)];
  const storedDescriptions = readStoredJson<unknown>(CATEGORY_DESCRIPTIONS_KEY, null);
  const categoryDescriptions = isRecord(storedDescriptions)
    ? (storedDescriptions as Record<string, string>)
    : { ...(preset.categoryDescriptions ?? {}) };
  const storedTypes = readStoredJson<unknown>(storageKeys.PROFESSION_TYPES, null);
  const professionTypes = Array.isArray(storedTypes)
    ? withBase(storedTypes as string[], baseProfessionTypes(preset))
    : [...baseProfessionTypes(preset)];

  const storedDomains = readStoredJson<unknown>(storageKeys.SPECIALTIES, null);
  const specialties = readDomains(
    Array.isArray(storedDomains)
      ? (storedDomains as SpecialtyDefinition[])
      : nonEmptyList<SpecialtyDefinition>(preset.specialties)
        ? preset.specialties
        : defaultDomains,
  );

  const storedInputs = readStoredJson<unknown>(storageKeys.INPUT_TEMPLATES, null);
  const inputTemplates = nonEmptyList<InputTemplate>(storedInputs)
    ? storedInputs
    : nonEmptyList<InputTemplate>(preset.inputTemplates)
      ? preset.inputTemplates
      : defaultInputTemplates;

  const storedPipelines = readStoredJson<unknown>(storageKeys.PIPELINES, null);
  const pipelines = nonEmptyList<Pipeline>(storedPipelines)
    ? withMissingById(storedPipelines, preset.pipelines ?? [])
    : nonEmptyList<Pipeline>(preset.pipelines)
      ? preset.pipelines
      : defaultPipelines;

  const pick = (key: string, presetValue: string | undefined, fallback: string) => {
    const stored = readStoredText(key);
    if (nonEmptyText(stored)) return stored;
    return nonEmptyText(presetValue) ? presetValue : fallback;
  };

  return {
    snippets,
    templates,
    categories,
    categoryDescriptions,
    professionTypes,
    specialties,
    inputTemplates: [...inputTemplates],
    pipelines: [...pipelines],
    selectedTemplateId: pick(storageKeys.SELECTED_TEMPLATE, preset.templates?.[0]?.id, 'default'),
    systemPrompt: pick(storageKeys.SYSTEM_PROMPT, preset.systemPrompt, defaultSystemPrompt),
    dossierQaPrompt: pick(storageKeys.DOSSIER_QA_PROMPT, preset.dossierQaPrompt, defaultDossierQaPrompt),
    summarySystemPrompt: pick(
      storageKeys.SUMMARY_SYSTEM_PROMPT,
      preset.summarySystemPrompt,
      defaultSummarySystemPrompt,
    ),
    summaryUserPrompt: pick(storageKeys.SUMMARY_USER_PROMPT, preset.summaryUserPrompt, defaultSummaryUserPrompt),
  };
}

// The values of the vault's library document laid over the current ones.
export function applyVaultLibrary(
  current: LibraryValues,
  doc: Record<string, unknown>,
  keepSelection: boolean,
): LibraryValues {
  const next = { ...current };
  if (Array.isArray(doc.snippets)) next.snippets = (doc.snippets as Snippet[]).map(readSnippet);
  if (nonEmptyList<Template>(doc.templates)) next.templates = doc.templates.map(readTemplate);
  if (Array.isArray(doc.categories)) next.categories = withBase(doc.categories as string[], baseCategories());
  if (isRecord(doc.categoryDescriptions))
    next.categoryDescriptions = doc.categoryDescriptions as Record<string, string>;
  if (Array.isArray(doc.professionTypes))
    next.professionTypes = withBase(doc.professionTypes as string[], baseProfessionTypes());
  if (Array.isArray(doc.specialties)) next.specialties = readDomains(doc.specialties as SpecialtyDefinition[]);
  if (nonEmptyList<InputTemplate>(doc.inputTemplates)) next.inputTemplates = doc.inputTemplates;
  if (Array.isArray(doc.pipelines)) next.pipelines = withMissingById(doc.pipelines as Pipeline[], defaultPipelines);
  if (!keepSelection && nonEmptyText(doc.selectedTemplateId)) next.selectedTemplateId = doc.selectedTemplateId;
  if (nonEmptyText(doc.systemPrompt)) next.systemPrompt = doc.systemPrompt;
  if (nonEmptyText(doc.dossierQaPrompt)) next.dossierQaPrompt = doc.dossierQaPrompt;
  if (nonEmptyText(doc.summarySystemPrompt)) next.summarySystemPrompt = doc.summarySystemPrompt;
  if (nonEmptyText(doc.summaryUserPrompt)) next.summaryUserPrompt = doc.summaryUserPrompt;
  return next;
}

// Exactly one domain with episodes is primary (and always created) before the domains are saved.
export function normalizePrimarySpecialty(list: SpecialtyDefinition[]): SpecialtyDefinition[] {
  if (list.length === 0) return list;
  const primaries = list.filter((d) => d.isPrimary === true);
  if (primaries.length === 1 && primaries[0].hasEpisodes) return list;
  let chosen = list.findIndex((d) => d.isPrimary === true && d.hasEpisodes);
  if (chosen < 0) chosen = list.findIndex((d) => d.hasEpisodes);
  if (chosen < 0) chosen = 0;
  return list.map((d, i) => {
    if (i === chosen) return { ...d, isPrimary: true, hasEpisodes: true, alwaysCreate: true };
    if (d.isPrimary) return { ...d, isPrimary: false };
    return d;
  });
}

export function buildLibraryDocument(v: LibraryValues): Record<string, unknown> {
  return {
    version: '3.0',
    exportDate: new Date().toISOString(),
    snippets: v.snippets,
    templates: v.templates,
    categories: v.categories,
    categoryDescriptions: v.categoryDescriptions,
    professionTypes: v.professionTypes,
    specialties: v.specialties,
    inputTemplates: v.inputTemplates,
    pipelines: v.pipelines,
    systemPrompt: v.systemPrompt,
    selectedTemplateId: v.selectedTemplateId,
    dossierQaPrompt: v.dossierQaPrompt,
    summarySystemPrompt: v.summarySystemPrompt,
    summaryUserPrompt: v.summaryUserPrompt,
  };
}

// Lists united: the current order first, then the new entries of the other list.
export function union(current: string[], extra: unknown): string[] {
  if (!Array.isArray(extra)) return current;
  return [...current, ...(extra as string[]).filter((e, i, all) => !current.includes(e) && all.indexOf(e) === i)];
}
