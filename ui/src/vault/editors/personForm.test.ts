import { describe, expect, it } from 'vitest';
import { mergeCreatedPerson, newPersonRecord, toggledRoles, withField } from './personForm';

describe('person record edits', () => {
  it('leaves out emptied, unticked and zero values', () => {
    let r = withField(newPersonRecord(), 'phone', '0612');
    expect(r.phone).toBe('0612');
    r = withField(r, 'phone', '');
    r = withField(r, 'can_supervise', false);
    r = withField(r, 'work_hours_per_week', 0);
    expect('phone' in r || 'can_supervise' in r || 'work_hours_per_week' in r).toBe(false);
  });

  const roleCases: [string[], 'client' | 'professional', boolean, string[]][] = [
    [['client'], 'professional', true, ['client', 'professional']],
    [['client', 'professional'], 'client', false, ['professional']],
    [['patient', 'professional'], 'client', false, ['professional']],
    [['client'], 'client', false, ['client']],
    [['professional'], 'professional', false, ['professional']],
    [['patient'], 'client', true, ['patient']],
  ];
  it.each(roleCases)('roles %j: %s %s gives %j', (roles, role, on, expected) => {
    expect(toggledRoles(roles, role, on)).toEqual(expected);
  });

  it('merges the form onto the created record, keeping its identity and links first', () => {
    const created = {
      person_id: 'id-1',
      name: 'An Vos',
      date_of_birth: '1990-01-01',
      created_at: 99,
      companies: [{ name: 'Acme', active: true, relationship: 'employed' }],
      person_roles: ['client'],
    };
    const form = {
      ...newPersonRecord(),
      name: 'ignored',
      first_name: 'An',
      companies: [
        { name: ' acme ', active: false },
        { name: 'Zorg BV', relationship: 'professional' },
      ],
      person_roles: ['professional'],
    };
    const merged = mergeCreatedPerson(created, form);
    expect([merged.person_id, merged.name, merged.date_of_birth, merged.created_at]).toEqual([
      'id-1',
      'An Vos',
      '1990-01-01',
      99,
    ]);
    expect(merged.first_name).toBe('An');
    expect(merged.companies?.map((c) => c.name)).toEqual(['Acme', 'Zorg BV']);
    expect(merged.person_roles).toEqual(['professional']);
  });
});
