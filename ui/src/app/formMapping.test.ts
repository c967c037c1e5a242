import { describe, expect, it } from 'vitest';
import { createDefaultFormData } from '../foundation/formData';
import type { ConsultationFormData } from '../foundation/types';
import { applyCaseDetails, caseDetailsSchema, caseDetailsValues } from './caseDetails';
import { personOptions } from './personOptions';
import { recordingOwnerLabel } from './sessionLabels';

const form = (over: Partial<ConsultationFormData>): ConsultationFormData => ({
  ...createDefaultFormData('', '', new Date(2026, 2, 2, 10, 30)),
  ...over,
});

describe('case details shown for a form', () => {
  it.each([
    ['no date and no appointment: empty appointment', { date: '', appointment_datetime: '' }, ''],
    [
      'a date without appointment: nine o’clock that day',
      { date: '2026-03-02', appointment_datetime: '' },
      '2026-03-02T09:00',
    ],
    [
      'an appointment wins over the date',
      { date: '2026-03-02', appointment_datetime: '2026-03-05T14:15' },
      '2026-03-05T14:15',
    ],
  ])('%s', (_, over, shown) => {
    expect(caseDetailsValues(form(over), false).appointment).toBe(shown);
    expect(caseDetailsValues(form(over), true).appointment).toBe(shown);
  });

  it('lists the person keys in order outside private mode, the session keys inside it', () => {
    expect(caseDetailsSchema(false, true).map((k) => k.key)).toEqual([
      'company',
      'first',
      'prefix',
      'last',
      'dob',
      'appointment',
      'first_day',
    ]);
    expect(caseDetailsSchema(true, true).map((k) => `${k.key}:${k.kind}`)).toEqual([
      'appointment:datetime',
      'sex:sex',
      'age:age',
    ]);
  });

  it('drops an empty first sick day only when sick-leave tracking is off', () => {
    expect(caseDetailsSchema(false, true).find((k) => k.key === 'first_day')?.omitWhenEmpty).toBeUndefined();
    expect(caseDetailsSchema(false, false).find((k) => k.key === 'first_day')?.omitWhenEmpty).toBe(true);
  });
});

describe('case details written back to the form', () => {
  const before = form({
    company_name: 'Acme',
    first_name: 'Anna',
    last_name: 'Berg',
    date_of_birth: '1980-02-01',
    date: '2026-03-02',
    appointment_datetime: '2026-03-02T10:30',
  });
  const all = {
    company: 'Acme',
    first: 'Anna',
    prefix: 'van',
    last: 'Berg',
    dob: '1980-02-01',
    appointment: '2026-03-09T08:45',
    first_day: '2026-03-01',
  };

  it('sets every field of the table, the notes from the body, and the date from the appointment', () => {
    const after = applyCaseDetails(before, all, 'Back pain since March.', false);
    expect(after).toMatchObject({
      company_name: 'Acme',
      prefix: 'van',
      appointment_datetime: '2026-03-09T08:45',
      date: '2026-03-09',
      first_sick_day_date: '2026-03-01',
      case_details: 'Back pain since March.',
    });
  });

  it('a cleared appointment keeps the previous date', () => {
    const after = applyCaseDetails(before, { ...all, appointment: '' }, '', false);
    expect(after.appointment_datetime).toBe('');
    expect(after.date).toBe('2026-03-02');
  });

  it('a key deleted from the editor empties its field', () => {
    const { company: _gone, ...withoutCompany } = all;
    void _gone;
    expect(applyCaseDetails(before, withoutCompany, '', false).company_name).toBe('');
  });

  it('private mode writes the appointment, sex and age and leaves the names alone', () => {
    const after = applyCaseDetails(before, { appointment: '2026-03-09T08:45', sex: 'F', age: '44' }, '', true);
    expect(after).toMatchObject({ sex: 'F', age: '44', date: '2026-03-09', first_name: 'Anna', company_name: 'Acme' });
  });
});

describe('person picker and recording labels', () => {
  it('adds the date of birth of the folder name to the person’s name', () => {
    expect(
      personOptions([
        { name: 'Anna Berg', folder_name: 'Anna Berg (1980-05-01)' },
        { name: 'Jan de Vries', folder_name: 'Jan de Vries' },
        { name: 'Odd One', folder_name: 'Odd One (born 1980)' },
      ]).map((o) => o.label),
    ).toEqual(['Anna Berg (1980-05-01)', 'Jan de Vries', 'Odd One']);
  });

  it.each([
    ['private mode', { patient_name: 'Anna' }, true, 'Private session'],
    ['no person yet', { patient_name: '  ' }, false, 'Unassigned'],
    [
      'a preventive consultation',
      { patient_name: 'Anna', is_preventative: true, date: '2026-03-02' },
      false,
      'Anna — Preventive 2026-03-02',
    ],
    [
      'a sickness episode',
      { patient_name: 'Anna', first_sick_day_date: '2026-02-20', date: '2026-03-02' },
      false,
      'Anna — Episode 2026-02-20',
    ],
    [
      'an episode without first sick day',
      { patient_name: 'Anna', first_sick_day_date: '', date: '2026-03-02' },
      false,
      'Anna — Episode 2026-03-02',
    ],
  ])('recording owner: %s', (_, over, privateMode, label) => {
    expect(recordingOwnerLabel(form(over), privateMode)).toBe(label);
  });
});
