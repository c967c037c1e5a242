import type { ConsultationFormData } from '../foundation/types';

// Who a recording belongs to, as the recorder shows it.
export function recordingOwnerLabel(form: ConsultationFormData, privateMode: boolean): string {
  if (privateMode) return 'Private session';
  const name = form.patient_name;
  if (name.trim() === '') return 'Unassigned';
  if (form.is_preventative) return form.date ? `${name} — Preventive ${form.date}` : name;
  const day = form.first_sick_day_date || form.date;
  return day ? `${name} — Episode ${day}` : name;
}

// Speaker labels are given only by the cloud's two diarising transcription models.
export function speakerLabelsOn(provider: string, model: string): boolean {
  return provider === 'mavrel-cloud' && (model === 'transcribing_diarization' || model === 'transcribing_dia2');
}
