import { afterEach, describe, expect, it } from 'vitest';
import { createDefaultFormData } from './formData';
import { normalizePrivacyMode, setPrivacyMode } from './privacyMode';
import {
  collectStrings,
  findRealNames,
  pseudonymizeFormData,
  pseudonymizeNames,
  pseudonymizeText,
  restoreFormPseudonyms,
  restorePseudonyms,
} from './pseudonyms';

afterEach(() => setPrivacyMode('protected'));

describe('finding names still present in an outgoing text', () => {
  it.each([
    ['Anna', 'Gesprek met Annabel.', []],
    ['Anna', 'Code Anna2 gebruikt.', []],
    ['Anna', 'Dochter Anna-Lena belde.', ['Anna']],
    ['Anna', 'Zie (Anna).', ['Anna']],
    ['Anna', 'ANNA komt morgen.', ['Anna']],
    ['anna', 'Anna komt morgen.', ['anna']],
    ['Élodie', 'afspraak met éLODIE', ['Élodie']],
    ['Zoë', 'Zoëlla belde', []],
    ['  Anna  ', 'Anna belt', ['Anna']],
    ['Jo', 'Jo is ziek', []],
    ['P001', 'Over P001 en [P001]', []],
    ['c123', 'C123 werkt', []],
    ['A.B. Smit', 'Meneer A.B. Smit', ['A.B. Smit']],
    ['A.B. Smit', 'Meneer AxBx Smit', []],
  ])('name %j in %j gives %j', (name, text, found) => {
    expect(findRealNames(text, [name])).toEqual(found);
  });

  it('lists each name once, in the order of the name list', () => {
    expect(findRealNames('Zon en Anna, Anna', ['Anna', null, 'Zon', 'Anna', undefined])).toEqual(['Anna', 'Zon']);
  });
});

describe('numbered pseudonyms', () => {
  it('replaces the longer name first so the short one is not found inside it', () => {
    const { text, map } = pseudonymizeNames('Anna de Wit en haar zus Anna.', ['Anna', 'Anna de Wit'], 'P');
    expect(text).toBe('[P001] en haar zus [P002].');
    expect(map).toEqual([
      { real: 'Anna de Wit', pseudonym: '[P001]' },
      { real: 'Anna', pseudonym: '[P002]' },
    ]);
    expect(restorePseudonyms(text, map)).toBe('Anna de Wit en haar zus Anna.');
  });

  it('uses up the number of a name that does not occur, and defaults to the letter C', () => {
    const { text, map } = pseudonymizeNames('Bakker en Jansen', ['Bakker', 'Peters', 'Jansen', 'Bo', ' Bakker ']);
    expect(text).toBe('[C001] en [C003]');
    expect(map.map((e) => e.pseudonym)).toEqual(['[C001]', '[C003]']);
  });

  it('inserts names and pseudonyms literally', () => {
    const { text, map } = pseudonymizeNames('Prijs $& van Jan$1 Smit', ['Jan$1 Smit'], 'Q');
    expect(text).toBe('Prijs $& van [Q001]');
    expect(restorePseudonyms('[Q001] en [Q001]', map)).toBe('Jan$1 Smit en Jan$1 Smit');
  });

  it('changes nothing in the mode "open"', () => {
    setPrivacyMode('open');
    expect(pseudonymizeNames('Anna Smit', ['Anna Smit'])).toEqual({ text: 'Anna Smit', map: [] });
    expect(pseudonymizeText('Anna Smit', 'Anna Smit', '')).toBe('Anna Smit');
  });
});

describe('the form pseudonyms', () => {
  it('replaces a two-letter name too, the longer name first', () => {
    expect(pseudonymizeText('Li werkt bij Li Bouw', 'Li', 'Li Bouw')).toBe('[P001] werkt bij [C001]');
    expect(pseudonymizeText('Anna, anna', 'Anna', undefined)).toBe('[P001], [P001]');
  });

  it('puts the names back and leaves other numbers alone', () => {
    expect(restoreFormPseudonyms('[P001] bij [C001], ook [P002]', 'Anna', 'Zon')).toBe('Anna bij Zon, ook [P002]');
    expect(restoreFormPseudonyms('[P001] bij [C001]', '', 'Zon')).toBe('[P001] bij Zon');
  });

  it('protects the form: names emptied or replaced in the listed fields only', () => {
    const form = {
      ...createDefaultFormData(),
      patient_name: 'Anna de Wit',
      first_name: 'Anna',
      prefix: 'de',
      last_name: 'Wit',
      company_name: 'Zon BV',
      transcription: 'Anna de Wit werkt bij Zon BV.',
      patient_memory: 'Anna de Wit: rugklachten.',
      work: 'Anna de Wit tilt bij Zon BV.',
    };
    const safe = pseudonymizeFormData(form);
    expect(safe).toMatchObject({
      patient_name: '[P001]',
      first_name: '[P001]',
      prefix: '',
      last_name: '',
      company_name: '[C001]',
      transcription: '[P001] werkt bij [C001].',
      patient_memory: '[P001]: rugklachten.',
      work: 'Anna de Wit tilt bij Zon BV.',
    });
    expect(form.patient_name).toBe('Anna de Wit');
    setPrivacyMode('open');
    expect(pseudonymizeFormData(form)).toBe(form);
  });
});

describe('the privacy mode', () => {
  it.each([
    ['open', 'open'],
    ['Open', 'protected'],
    ['OPEN', 'protected'],
    ['', 'protected'],
    [undefined, 'protected'],
    ['protected', 'protected'],
  ])('stored %j means %j', (stored, mode) => {
    expect(normalizePrivacyMode(stored)).toBe(mode);
  });
});

describe('collecting the texts of a call', () => {
  it('walks lists and objects depth first and skips other values', () => {
    expect(collectStrings(['sys', { a: 'x', b: [1, true, null, 'y'], c: { d: 'z' } }, undefined, 'user'])).toBe(
      'sys\nx\ny\nz\nuser',
    );
  });
});
