import { describe, expect, it } from 'vitest';
import {
  IMPORT_SUCCESS,
  initialLibraryState,
  libraryReducer,
  libraryRefusal,
  readLibraryImport,
  type LibraryAction,
  type LibraryState,
  type TempLibrary,
} from './libraryState';
import type { LibraryValues } from './libraryValues';
import { defaultSystemPrompt } from './presets/fallbacks';
import type { InputTemplate, Pipeline, PipelineStep, SpecialtyDefinition } from './types';

const step = (id: string): PipelineStep => ({ id, name: id, type: 'llm', systemPrompt: '', userPromptTemplate: '' });
const pipeline = (id: string, ...steps: string[]): Pipeline => ({
  id,
  name: id,
  description: '',
  categories: [],
  steps: steps.map(step),
});
const input = (id: string, field: string, isDefault = false): InputTemplate => ({
  id,
  name: id,
  content: '',
  field,
  isDefault,
});
const domain = (name: string, extra: Partial<SpecialtyDefinition> = {}): SpecialtyDefinition => ({
  name,
  icon: 'FileText',
  hasEpisodes: true,
  alwaysCreate: false,
  ...extra,
});

// Templates as the library holds them after reading: categories from the front matter.
const letter = {
  id: 't1',
  name: 'Letter',
  content: '---\ncategories: [report]\n---\nBody',
  categories: ['report'],
  frontmatter: { categories: ['report'] },
};
const note = { id: 't2', name: 'Note', content: 'Plain', categories: [] };

const values: LibraryValues = {
  snippets: [{ id: 's1', name: 'greeting', content: 'Hi', categories: ['report'] }],
  templates: [letter, note],
  categories: ['report', 'letter'],
  categoryDescriptions: { report: 'Reports' },
  professionTypes: ['Nurse'],
  specialties: [
    domain('Admin', { hasEpisodes: false }),
    domain('Occupational Medicine', { isPrimary: true, alwaysCreate: true }),
    domain('Physio'),
  ],
  inputTemplates: [
    input('d1', 'patient_details', true),
    input('d2', 'patient_details'),
    input('o1', 'doctor_input', true),
  ],
  pipelines: [pipeline('p1', 'a', 'b', 'c'), pipeline('p2', 'only')],
  selectedTemplateId: 't1',
  systemPrompt: 'S',
  dossierQaPrompt: 'Q',
  summarySystemPrompt: 'SS',
  summaryUserPrompt: 'SU',
};

const start = initialLibraryState(values);
const withTemp = (temp: Partial<TempLibrary>, state: LibraryState = start): LibraryState => ({
  ...state,
  temp: { ...state.temp, ...temp },
});

describe('the library state', () => {
  it.each<[string, LibraryState, LibraryAction, LibraryState]>([
    [
      'opening the manager puts the live values back into the copy with nothing expanded',
      withTemp({ systemPrompt: 'draft', snippets: [], editingTemplateId: 't2' }),
      { type: 'open' },
      start,
    ],
    [
      'saving makes the copy live with categories from the front matter and exactly one primary domain',
      withTemp({
        systemPrompt: 'new',
        editingTemplateId: 't2',
        templates: [letter, { ...note, content: '---\ncategories: [letter]\n---\nPlain' }],
        specialties: [domain('Admin', { isPrimary: true }), domain('Physio', { isPrimary: true })],
      }),
      { type: 'save' },
      (() => {
        const templates = [
          letter,
          {
            ...note,
            content: '---\ncategories: [letter]\n---\nPlain',
            categories: ['letter'],
            frontmatter: { categories: ['letter'] },
          },
        ];
        const specialties = [
          domain('Admin', { isPrimary: true, alwaysCreate: true }),
          domain('Physio', { isPrimary: false }),
        ];
        const live = { ...values, systemPrompt: 'new', templates, specialties };
        return {
          ...start,
          live,
          temp: { ...live, editingSnippetId: null, editingTemplateId: 't2', editingPipelineId: null },
        };
      })(),
    ],
    [
      'a star changes the live values and the copy, and the unsaved edits of the copy stay',
      withTemp({ systemPrompt: 'draft' }),
      { type: 'toggleStar', kind: 'templates', id: 't2' },
      (() => {
        const templates = [letter, { ...note, starred: true }];
        return { ...start, live: { ...values, templates }, temp: { ...start.temp, systemPrompt: 'draft', templates } };
      })(),
    ],
    [
      'the vault document replaces the live values, the stored template choice kept',
      start,
      {
        type: 'vaultLoaded',
        doc: { systemPrompt: 'Vault', dossierQaPrompt: '', selectedTemplateId: 't2' },
        keepSelection: true,
      },
      { ...start, live: { ...values, systemPrompt: 'Vault' } },
    ],
    [
      'an import unites the lists, merges the descriptions, takes only usable values and notes that it is unsaved',
      start,
      {
        type: 'imported',
        imported: {
          templates: [{ id: 'x', name: 'X', content: 'X', categories: [] }],
          snippets: [],
          categories: ['letter', 'new', 'new'],
          categoryDescriptions: { new: 'New ones' },
          systemPrompt: '',
          summaryUserPrompt: 'Imported',
          inputTemplates: [],
          selectedTemplateId: 't1',
        },
      },
      {
        ...withTemp({
          templates: [{ id: 'x', name: 'X', content: 'X', categories: [] }],
          snippets: [],
          categories: ['report', 'letter', 'new'],
          categoryDescriptions: { report: 'Reports', new: 'New ones' },
          summaryUserPrompt: 'Imported',
        }),
        lastImportResult: IMPORT_SUCCESS,
      },
    ],
    [
      'a renamed category follows into its description, the templates’ front matter and the snippets',
      start,
      { type: 'renameCategory', oldName: 'report', newName: '  Reports ' },
      withTemp({
        categories: ['reports', 'letter'],
        categoryDescriptions: { reports: 'Reports' },
        templates: [{ ...letter, categories: ['reports'], content: '---\ncategories: [reports]\n---\nBody' }, note],
        snippets: [{ ...values.snippets[0], categories: ['reports'] }],
      }),
    ],
    [
      'a deleted category leaves its description, the templates and the snippets',
      start,
      { type: 'deleteCategory', name: 'report' },
      withTemp({
        categories: ['letter'],
        categoryDescriptions: {},
        templates: [{ ...letter, categories: [], content: '---\ncategories: []\n---\nBody' }, note],
        snippets: [{ ...values.snippets[0], categories: [] }],
      }),
    ],
    [
      'a deleted default input template passes the default to the next of its field',
      start,
      { type: 'deleteInputTemplate', id: 'd1' },
      withTemp({ inputTemplates: [input('d2', 'patient_details', true), input('o1', 'doctor_input', true)] }),
    ],
    [
      'a default input template is the only default of its field and leaves other fields alone',
      start,
      { type: 'setDefaultInputTemplate', id: 'd2' },
      withTemp({
        inputTemplates: [
          input('d1', 'patient_details'),
          input('d2', 'patient_details', true),
          input('o1', 'doctor_input', true),
        ],
      }),
    ],
    [
      'a deleted primary domain passes primacy to the first domain with episodes',
      start,
      { type: 'deleteSpecialty', index: 1 },
      withTemp({
        specialties: [
          domain('Admin', { hasEpisodes: false, isPrimary: false }),
          domain('Physio', { isPrimary: true, alwaysCreate: true }),
        ],
      }),
    ],
    [
      'a domain that exists (in any case) is not added again, yet its category and description are',
      start,
      { type: 'addSpecialty', name: ' physio ', icon: 'Heart' },
      withTemp({
        categories: ['report', 'letter', 'physio'],
        categoryDescriptions: { report: 'Reports', physio: 'Templates and snippets for physio' },
      }),
    ],
    [
      'an edited domain always has episodes',
      start,
      { type: 'updateSpecialty', index: 0, fields: { name: 'Office' } },
      withTemp({ specialties: [domain('Office'), values.specialties[1], values.specialties[2]] }),
    ],
    [
      'a copied pipeline gets new ids for itself and its steps and is not opened yet',
      start,
      { type: 'copyPipeline', id: 'p2', copyId: 'p3', stepIds: ['n1'] },
      withTemp({
        pipelines: [
          ...values.pipelines,
          { ...pipeline('p3', 'n1'), name: 'p2 (Copy)', steps: [{ ...step('n1'), name: 'only' }] },
        ],
      }),
    ],
    [
      'a new pipeline has one report step and opens for editing',
      start,
      { type: 'addPipeline', id: 'p9', stepId: 'g' },
      withTemp({
        editingPipelineId: 'p9',
        pipelines: [
          ...values.pipelines,
          {
            ...pipeline('p9'),
            name: 'New Pipeline',
            steps: [
              {
                id: 'g',
                name: 'Generate Report',
                type: 'llm',
                systemPrompt: '{{systemPrompt}}',
                userPromptTemplate: '{{userPrompt}}',
              },
            ],
          },
        ],
      }),
    ],
    [
      'a step moves down past its neighbour',
      start,
      { type: 'movePipelineStep', pipelineId: 'p1', stepId: 'b', direction: 'down' },
      withTemp({ pipelines: [pipeline('p1', 'a', 'c', 'b'), values.pipelines[1]] }),
    ],
    [
      'deleting the snippet being edited closes its editor',
      withTemp({ editingSnippetId: 's1' }),
      { type: 'deleteSnippet', id: 's1' },
      withTemp({ snippets: [], editingSnippetId: null }),
    ],
    [
      'a prompt reset takes the built-in text',
      start,
      { type: 'resetPrompt', prompt: 'systemPrompt' },
      withTemp({ systemPrompt: defaultSystemPrompt }),
    ],
  ])('%s', (_, state, action, expected) => {
    expect(libraryReducer(state, action)).toEqual(expected);
  });

  it.each<[string, LibraryAction, boolean]>([
    [
      'a snippet renamed to a reserved placeholder',
      { type: 'updateSnippet', id: 's1', changes: { name: 'date' } },
      true,
    ],
    [
      'a template renamed to a reserved placeholder',
      { type: 'updateTemplate', id: 't1', changes: { name: 'work' } },
      true,
    ],
    ['the last input template of a field deleted', { type: 'deleteInputTemplate', id: 'o1' }, true],
    ['a category that exists in another case', { type: 'addCategory', name: ' REPORT ' }, false],
    ['a category renamed to itself', { type: 'renameCategory', oldName: 'letter', newName: 'Letter' }, false],
    ['a profession type that exists in another case', { type: 'addProfessionType', name: 'nurse' }, false],
    ['the last step of a pipeline deleted', { type: 'deletePipelineStep', pipelineId: 'p2', stepId: 'only' }, false],
    ['the first step moved up', { type: 'movePipelineStep', pipelineId: 'p1', stepId: 'a', direction: 'up' }, false],
    ['a domain past the end', { type: 'setPrimarySpecialty', index: 3 }, false],
    ['a copy of an item that is gone', { type: 'copyTemplate', id: 'gone', copyId: 'c' }, false],
    ['an edit of an item that is gone', { type: 'updateSnippet', id: 'gone', changes: { content: 'x' } }, false],
    ['a value of the copy set again', { type: 'setTemp', values: { selectedTemplateId: 't1' } }, false],
    ['the chosen template chosen again', { type: 'selectTemplate', id: 't1' }, false],
  ])('%s changes nothing', (_, action, refused) => {
    expect(libraryReducer(start, action)).toBe(start);
    expect(libraryRefusal(start, action) !== null).toBe(refused);
  });

  it('keeps the last template and the last domain', () => {
    const single = initialLibraryState({ ...values, templates: [note], specialties: [domain('Physio')] });
    expect(libraryReducer(single, { type: 'deleteTemplate', id: 't2' })).toBe(single);
    expect(libraryRefusal(single, { type: 'deleteTemplate', id: 't2' })).toBe(
      '[Library] Cannot delete the last template.',
    );
    expect(libraryReducer(single, { type: 'deleteSpecialty', index: 0 })).toBe(single);
  });

  it('an edit in the manager reaches the live values only when saved', () => {
    const actions: LibraryAction[] = [
      { type: 'open' },
      { type: 'addTemplate', id: 'n' },
      { type: 'updateTemplate', id: 'n', changes: { name: 'Return-to-work letter' } },
      { type: 'toggleTemplateCategory', id: 'n', category: 'letter' },
    ];
    const edited = actions.reduce(libraryReducer, start);
    expect(edited.live).toBe(start.live);
    expect(edited.temp.editingTemplateId).toBe('n');
    const saved = libraryReducer(edited, { type: 'save' }).live.templates.at(-1);
    expect(saved).toMatchObject({
      name: 'Return-to-work letter',
      categories: ['letter'],
      content: '---\ncategories: [letter]\n---\n',
    });
  });
});

describe('reading a library export file', () => {
  it.each<[string, string, string]>([
    ['not JSON', '{', 'JSON'],
    ['not an object', '[1]', 'Invalid file: expected a JSON object'],
    ['none of the library fields', '{"version":"3"}', 'Invalid library file: missing expected fields'],
    ['templates without snippets', '{"templates":[]}', 'Invalid library file. Must contain templates and snippets.'],
  ])('refuses a file with %s', (_, text, message) => {
    expect(() => readLibraryImport(text)).toThrow(message);
  });

  it('takes a file that starts with a byte-order mark', () => {
    expect(readLibraryImport('\uFEFF{"templates":[],"snippets":[],"x":1}')).toEqual({
      templates: [],
      snippets: [],
      x: 1,
    });
  });
});
