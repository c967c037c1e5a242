import type { ConsultationFormData } from '../foundation/types';

export type CaseDetailKind = 'text' | 'date' | 'datetime' | 'bool' | 'sex' | 'age';

export interface CaseDetailKey {
  key: string;
  kind: CaseDetailKind;
  omitWhenEmpty?: boolean;
}

type TextField =
  'company_name' | 'first_name' | 'prefix' | 'last_name' | 'date_of_birth' | 'first_sick_day_date' | 'sex' | 'age';

interface KeyMapping extends CaseDetailKey {
  // The form field the key shows and sets; the appointment is handled on its own.
  field: TextField | 'appointment';
}

function table(privateMode: boolean, sickLeaveTracking: boolean): KeyMapping[] {
  if (privateMode) {
    return [
      { key: 'appointment', kind: 'datetime', field: 'appointment' },
      { key: 'sex', kind: 'sex', field: 'sex' },
      { key: 'age', kind: 'age', field: 'age' },
    ];
  }
  return [
    { key: 'company', kind: 'text', field: 'company_name' },
    { key: 'first', kind: 'text', field: 'first_name' },
    { key: 'prefix', kind: 'text', field: 'prefix' },
    { key: 'last', kind: 'text', field: 'last_name' },
    { key: 'dob', kind: 'date', field: 'date_of_birth' },
    { key: 'appointment', kind: 'datetime', field: 'appointment' },
    { key: 'first_day', kind: 'date', field: 'first_sick_day_date', omitWhenEmpty: !sickLeaveTracking },
  ];
}

// The front-matter keys of the case details, in order.
export function caseDetailsSchema(privateMode: boolean, sickLeaveTracking: boolean): CaseDetailKey[] {
  return table(privateMode, sickLeaveTracking).map(({ key, kind, omitWhenEmpty }) =>
    omitWhenEmpty ? { key, kind, omitWhenEmpty } : { key, kind },
  );
}

// The appointment shown: the stored date and time, else the report date at nine o'clock.
export function shownAppointment(form: ConsultationFormData): string {
  if (form.appointment_datetime !== '') return form.appointment_datetime;
  return form.date !== '' ? `${form.date}T09:00` : '';
}

// The values the case-details editor shows for the form.
export function caseDetailsValues(form: ConsultationFormData, privateMode: boolean): Record<string, string> {
  const values: Record<string, string> = {};
  for (const { key, field } of table(privateMode, true)) {
    values[key] = field === 'appointment' ? shownAppointment(form) : form[field];
  }
  return values;
}

// The form after the editor reported its values and body: every field of the table as text (an
// absent key as empty), the body as the case notes, and the report date following the appointment
// (kept when the appointment is cleared).
export function applyCaseDetails(
  form: ConsultationFormData,
  values: Record<string, unknown>,
  body: string,
  privateMode: boolean,
): ConsultationFormData {
  const next: ConsultationFormData = { ...form, case_details: body };
  const text = (v: unknown) => (v === undefined || v === null ? '' : String(v));
  for (const { key, field } of table(privateMode, true)) {
    const value = text(values[key]);
    if (field === 'appointment') {
      next.appointment_datetime = value;
      if (value !== '') next.date = value.split('T')[0];
    } else {
      next[field] = value;
    }
  }
  return next;
}
