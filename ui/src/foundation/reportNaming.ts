import type { ConsultationFormData } from './index';

// The folder and title names under which a consultation's reports are stored.

export function personFolderName(form: Pick<ConsultationFormData, 'patient_name' | 'date_of_birth'>): string {
  return form.date_of_birth ? `${form.patient_name} (${form.date_of_birth})` : form.patient_name;
}

export function episodeFolderName(
  form: Pick<ConsultationFormData, 'is_preventative' | 'date' | 'first_sick_day_date'>,
): string {
  return form.is_preventative ? `Preventief_${form.date}` : `Episode_${form.first_sick_day_date || form.date}`;
}

export function consultationTitle(
  form: Pick<ConsultationFormData, 'is_preventative' | 'date' | 'first_sick_day_date'>,
): string {
  return `${episodeFolderName(form)} - Consultation ${form.date}`;
}

export function sessionDocumentTitle(
  form: Pick<ConsultationFormData, 'is_preventative' | 'date' | 'first_sick_day_date'>,
  label: string,
): string {
  return `${episodeFolderName(form)} - ${label} ${form.date}`;
}
