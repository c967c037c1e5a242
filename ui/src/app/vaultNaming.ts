import type { ConsultationFormData } from '../foundation/types';

const folderDate = /\((\d{4}-\d{2}-\d{2})\)/;
const trailingFolderDate = /\s*\(\d{4}-\d{2}-\d{2}\)$/;

// The date of birth in a person folder's name: the first parenthesised YYYY-MM-DD group.
export function folderDateOfBirth(folder: string): string | null {
  return folderDate.exec(folder)?.[1] ?? null;
}

// A person folder's display name: without a trailing parenthesised date and the spaces before it.
export function folderDisplayName(folder: string): string {
  return folder.replace(trailingFolderDate, '');
}

// The person's name as folders carry it, before " (".
export function nameBeforeParen(folder: string): string {
  const at = folder.indexOf(' (');
  return at < 0 ? folder : folder.slice(0, at);
}

export interface NameParts {
  first_name?: string | null;
  prefix?: string | null;
  last_name?: string | null;
}

// First name, prefix and last name, trimmed, empty ones left out, joined by single spaces.
export function fullName(parts: NameParts): string {
  return [parts.first_name, parts.prefix, parts.last_name]
    .map((p) => (p ?? '').trim())
    .filter((p) => p !== '')
    .join(' ');
}

// The episode a form saves into.
export function episodeNameOf(form: ConsultationFormData): string {
  if (form.is_preventative) return `Preventief_${form.date}`;
  return `Episode_${form.first_sick_day_date || form.date}`;
}

export function reportTitleOf(form: ConsultationFormData): string {
  return `${episodeNameOf(form)} - Consultation ${form.date}`;
}

// The person folder of a form outside private mode.
export function personFolderOf(form: ConsultationFormData): string {
  return form.date_of_birth ? `${form.patient_name} (${form.date_of_birth})` : form.patient_name;
}

function two(n: number): string {
  return String(n).padStart(2, '0');
}

// The name a recording saved with a report gets: the report's date and the local time, as the
// back end names the report itself in the same minute.
export function linkedRecordingName(form: ConsultationFormData, now: Date = new Date()): string {
  return `${form.date.replace(/-/g, '')}${two(now.getHours())}${two(now.getMinutes())} Consultation`;
}

// The form date a stored report's file name gives: eight leading digits or a leading YYYY-MM-DD.
export function reportDateFromFilename(filename: string): string | null {
  const name = filename.endsWith('.md') ? filename.slice(0, -3) : filename;
  const digits = /^(\d{4})(\d{2})(\d{2})/.exec(name);
  if (digits) return `${digits[1]}-${digits[2]}-${digits[3]}`;
  const dashed = /^(\d{4}-\d{2}-\d{2})/.exec(name);
  return dashed ? dashed[1] : null;
}
