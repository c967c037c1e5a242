import { describe, expect, it } from 'vitest';
import {
  applyWebsiteImport,
  companyFromForm,
  extractJsonObject,
  newCompanyForm,
  parseDeadlineInput,
} from './companyForm';

describe('the deadline input', () => {
  const cases: [string, number | null | 'invalid'][] = [
    ['', null],
    ['36.7', 36],
    ['48', 48],
    ['1', 1],
    ['0', 'invalid'],
    ['0.5', 'invalid'],
    ['-3', 'invalid'],
    ['abc', 'invalid'],
  ];
  it.each(cases)('%j gives %j', (text, expected) => expect(parseDeadlineInput(text)).toBe(expected));
});

describe('the saved organisation record', () => {
  it('keeps the departments of a client switched to healthcare and drops its deadline', () => {
    const f = { ...newCompanyForm('Acme'), departments: [{ name: 'Zorg', children: [] }], deadlineHours: 24 };
    const asHealthcare = companyFromForm({ ...f, organizationType: 'referral' });
    expect(asHealthcare.departments).toEqual([{ name: 'Zorg', children: [] }]);
    expect(asHealthcare.deadline_hours).toBeNull();
    const asClient = companyFromForm(f);
    expect(asClient.deadline_hours).toBe(24);
    expect(asClient.professionals).toBeNull();
    expect(asClient.contact).toBeNull();
  });
});

describe('the website import', () => {
  it('fills only the empty fields and reports what it filled', () => {
    const form = {
      ...newCompanyForm(''),
      organizationType: 'referral' as const,
      contact: { ...newCompanyForm('').contact, phone: '010-1' },
      notes: 'Eigen notitie',
    };
    const { form: next, filled } = applyWebsiteImport(form, {
      name: 'Praktijk Zon',
      contact: { phone: '020-9', email: 'info@zon.nl' },
      careTypes: ['psychologist', ' psychologist ', ''],
      averageWaitTimeDays: 14,
      professionals: [{ name: 'A. Bakker', title: 'GZ-psycholoog' }, { title: 'no name' }],
      notesSummary: 'Open op maandag.',
    });
    expect(next.name).toBe('Praktijk Zon');
    expect(next.contact.phone).toBe('010-1');
    expect(next.contact.email).toBe('info@zon.nl');
    expect(next.careTypes).toEqual(['psychologist']);
    expect(next.averageWaitTimeDays).toBe(14);
    expect(next.professionals.map((p) => [p.name, p.title, p.acceptingNewPatients])).toEqual([
      ['A. Bakker', 'GZ-psycholoog', true],
    ]);
    expect(next.notes).toBe('Eigen notitie\n\nOpen op maandag.');
    expect(filled).toEqual(['naam', 'email', 'zorgtypes', 'wachttijd', '1 professional(s)', 'notities']);
  });

  it('reads the JSON between the first and last brace, and refuses a reply without one', () => {
    expect(extractJsonObject('Here: {"name": "X"} done')).toEqual({ name: 'X' });
    expect(() => extractJsonObject('no json here')).toThrow('De AI gaf geen geldige JSON terug.');
    expect(() => extractJsonObject('{name: broken}')).toThrow(SyntaxError);
  });
});
