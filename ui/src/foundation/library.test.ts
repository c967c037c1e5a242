// @vitest-environment happy-dom
import { CompletionContext, type CompletionResult } from '@codemirror/autocomplete';
import { EditorState } from '@codemirror/state';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { parseTemplateFrontmatter, setTemplateCategories, withTemplateCategories } from './frontmatter';
import { createDefaultFormData } from './formData';
import { hydrateTemplate } from './hydrate';
import {
  extractPlaceholders,
  findUnknownPlaceholders,
  placeholderCompletions,
  RESERVED_PLACEHOLDERS,
} from './placeholders';
import { careTypeLabel, ensurePrimaryDomain, primaryDomainName } from './presets/domains';
import { presetLibrary } from './presets/libraryPreset';
import type { SpecialtyDefinition } from './types';
import {
  loadActiveServerPrompt,
  mapServerPromptVariables,
  saveActiveServerPrompt,
  serverPromptHash,
  usesServerPrompt,
} from './serverPrompt';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('template front matter', () => {
  it('reads lists, quoted and plain values and skips comments and lines without a colon', () => {
    const parsed = parseTemplateFrontmatter(
      '---\ncategories: [letter, \'uwv_form\', "x"]\n# note\nempty: [ ]\nauthor: "Dr. Vos"\nnot a pair\ndescription:  A: b \n---\n# Body',
    );
    expect(parsed).toEqual({
      frontmatter: { categories: ['letter', 'uwv_form', 'x'], empty: [], author: 'Dr. Vos', description: 'A: b' },
      body: '# Body',
    });
    expect(parseTemplateFrontmatter('---\nno end')).toEqual({ frontmatter: null, body: '---\nno end' });
  });

  it('lets the front matter decide the categories and rewrites its line', () => {
    const template = {
      id: 't',
      name: 'T',
      categories: ['old'],
      content: '---\ncategories: [letter]\nauthor: me\n---\nBody',
    };
    expect(withTemplateCategories(template).categories).toEqual(['letter']);
    expect(setTemplateCategories(template.content, ['a', 'b'])).toBe('---\ncategories: [a, b]\nauthor: me\n---\nBody');
    expect(setTemplateCategories('---\nauthor: me\n---\nBody', ['a'])).toBe(
      '---\nauthor: me\ncategories: [a]\n---\nBody',
    );
    expect(setTemplateCategories('Body', [])).toBe('Body');
    expect(setTemplateCategories('Body', ['a'])).toBe('---\ncategories: [a]\n---\nBody');
  });
});

describe('placeholders', () => {
  it('lists names once and warns about unknown ones', () => {
    const text = '{{ date }} {{date}} {{medical_jargon}} {{Onbekend}} {{Brief}}';
    expect(extractPlaceholders(text)).toEqual(['date', 'medical_jargon', 'Onbekend', 'Brief']);
    expect(findUnknownPlaceholders(text, RESERVED_PLACEHOLDERS, ['medical_jargon'], ['Brief'])).toEqual(['Onbekend']);
  });

  function complete(doc: string, pos: number): CompletionResult | null {
    const source = placeholderCompletions([{ name: 'medical_jargon' }], [{ name: 'Brief aan UWV' }]);
    return source(new CompletionContext(EditorState.create({ doc }), pos, false)) as CompletionResult | null;
  }

  it('offers fields, snippets and templates after "{{", covering typed closing braces', () => {
    const result = complete('Zie {{pers}} verder', 10);
    expect(result).toMatchObject({ from: 4, to: 12 });
    const labels = result?.options.map((o) => o.label) ?? [];
    expect(labels).toHaveLength(23);
    expect(labels.slice(0, 2)).toEqual(['{{person_name}}', '{{person_data}}']);
    expect(result?.options.slice(-2).map((o) => [o.label, o.type, o.detail])).toEqual([
      ['{{medical_jargon}}', 'function', 'Custom snippet'],
      ['{{Brief aan UWV}}', 'class', 'Template'],
    ]);
    expect(complete('Zie {{Brief aan', 15)).toMatchObject({ from: 4, to: 15 });
    expect(complete('Zie {pers', 9)).toBeNull();
  });
});

describe('hosted prompts', () => {
  it('stores and reads the choice, ignoring stored values it cannot use', () => {
    saveActiveServerPrompt({ promptId: 'p1', model: 'claude-opus-5', variables: ['a'], bodyOnlyVariables: [] });
    expect(loadActiveServerPrompt()).toEqual({
      promptId: 'p1',
      model: 'claude-opus-5',
      variables: ['a'],
      bodyOnlyVariables: [],
    });
    localStorage.setItem('mv_active_server_prompt', JSON.stringify({ promptId: 'p2', model: 5, variables: 'x' }));
    expect(loadActiveServerPrompt()).toEqual({ promptId: 'p2', model: null, variables: [], bodyOnlyVariables: [] });
    localStorage.setItem('mv_active_server_prompt', JSON.stringify({ promptId: '' }));
    expect(loadActiveServerPrompt()).toBeNull();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('mv_active_server_prompt', '{oops');
    expect(loadActiveServerPrompt()).toBeNull();
    saveActiveServerPrompt(null);
    expect(localStorage.getItem('mv_active_server_prompt')).toBeNull();
  });

  it('logs a choice that cannot be stored', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const full = new Error('quota');
    vi.spyOn(localStorage, 'setItem').mockImplementation(() => {
      throw full;
    });
    saveActiveServerPrompt({ promptId: 'p', model: null, variables: [], bodyOnlyVariables: [] });
    expect(warn).toHaveBeenCalledWith('Could not persist server prompt selection:', full);
  });

  it('maps the variables to form fields ignoring case', () => {
    const form = {
      ...createDefaultFormData(),
      patient_name: '[P001]',
      is_preventative: true,
      first_sick_day_date: '2026-01-01',
    };
    const mapped = mapServerPromptVariables(
      {
        promptId: 'p',
        model: null,
        variables: ['Person_Name', 'first_sick_day_date', 'missing'],
        bodyOnlyVariables: ['missing', 'IS_PREVENTATIVE'],
      },
      form,
    );
    expect(mapped).toEqual({
      variables: {
        Person_Name: '[P001]',
        first_sick_day_date: 'N.v.t. (Preventief)',
        missing: '',
        IS_PREVENTATIVE: 'true',
      },
      unmapped: ['missing'],
    });
  });

  it('uses a hosted prompt only through the cloud provider with an id and the switch on', () => {
    expect(usesServerPrompt('MAVREL-CLOUD', ' p ', true)).toBe(true);
    expect(usesServerPrompt('mavrel-cloud', '  ', true)).toBe(false);
    expect(usesServerPrompt('anthropic', 'p', true)).toBe(false);
    expect(usesServerPrompt('mavrel-cloud', 'p', false)).toBe(false);
    expect(serverPromptHash(' my \n prompt ')).toBe('server:my prompt');
  });
});

describe('the built-in library', () => {
  it('starts with the ten templates, "Standard Report" first, their categories read from their front matter', () => {
    const templates = presetLibrary.templates ?? [];
    expect(templates.map((t) => t.name)).toEqual([
      'Standard Report',
      'Probleemanalyse',
      'FML (Functionele Mogelijkheden Lijst)',
      'Inzetbaarheidsprofiel',
      'Brief aan collega',
      'Brief aan UWV',
      'Brief aan werkgever',
      'Verwijzing psycholoog',
      'Verwijzing fysiotherapeut',
      'Generieke verwijzing',
    ]);
    for (const t of templates.slice(1)) {
      expect(withTemplateCategories(t).categories).toEqual(t.categories);
      expect(extractPlaceholders(t.content)).toEqual([]);
    }
  });

  it('fills the term check with the term list', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const step = presetLibrary.pipelines?.[0].steps[1];
    const text = hydrateTemplate(step?.userPromptTemplate ?? '', presetLibrary.snippets ?? [], createDefaultFormData());
    expect(text).toContain(
      'Forbidden terms and their plain-language replacements:\nForbidden medical terms and their plain-language replacements:\n- depressie → somberheidsklachten\n',
    );
    expect(text).toContain(
      '- maligniteit → ernstige aandoening\n\nText to check:\n{{section:Beleid & Terugkoppeling}}',
    );
    expect(presetLibrary.snippets?.[0].content.split('\n')).toHaveLength(36);
  });

  it('gives a domain list its primary domain', () => {
    const lab: SpecialtyDefinition = { name: 'Lab', icon: 'FlaskConical', hasEpisodes: true, alwaysCreate: true };
    const admin: SpecialtyDefinition = { name: 'Admin', icon: 'Briefcase', hasEpisodes: false, alwaysCreate: false };
    const occupational: SpecialtyDefinition = {
      name: 'Occupational Medicine',
      icon: 'Stethoscope',
      hasEpisodes: false,
      alwaysCreate: false,
    };
    expect(ensurePrimaryDomain([admin, lab]).map((d) => d.isPrimary === true)).toEqual([false, true]);
    expect(ensurePrimaryDomain([lab, admin, occupational]).map((d) => d.isPrimary === true)).toEqual([
      false,
      false,
      true,
    ]);
    expect(ensurePrimaryDomain([admin])).toEqual([admin]);
    expect(primaryDomainName([])).toBe('Occupational Medicine');
    expect(primaryDomainName([admin, lab])).toBe('Lab');
    expect(primaryDomainName(presetLibrary.specialties)).toBe('Occupational Medicine');
  });

  it('shows stored care types by their label', () => {
    expect(careTypeLabel('social_worker')).toBe('Maatschappelijk werker');
    expect(careTypeLabel('osteopath')).toBe('osteopath');
  });
});
