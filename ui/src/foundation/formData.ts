import type { ConsultationFormData } from './types';

// The blank consultation form. Dates follow the local calendar.

function two(value: number): string {
  return String(value).padStart(2, '0');
}

// "YYYY-MM-DD" of a moment in local time.
export function localDateString(moment: Date = new Date()): string {
  return `${moment.getFullYear()}-${two(moment.getMonth() + 1)}-${two(moment.getDate())}`;
}

// "YYYY-MM-DDTHH:MM" of a moment in local time.
export function localDateTimeString(moment: Date = new Date()): string {
  return `${localDateString(moment)}T${two(moment.getHours())}:${two(moment.getMinutes())}`;
}

export function createDefaultFormData(
  lastDoctor = '',
  lastSupervisor = '',
  now: Date = new Date(),
): ConsultationFormData {
  return {
    date: localDateString(now),
    nameCompanyDoctor: lastDoctor,
    supervisor: lastSupervisor,
    first_name: '',
    prefix: '',
    last_name: '',
    patient_name: '',
    date_of_birth: '',
    company_name: '',
    department_name: '',
    first_sick_day_date: '',
    patient_details: '',
    patient_data: '',
    work: '',
    patient_history: '',
    doctor_input: '',
    opmerking: '',
    opmerking_arts: '',
    transcription: '',
    case_details: '',
    Language: 'Dutch',
    is_preventative: false,
    appointment_datetime: localDateTimeString(now),
    sex: '',
    age: '',
    is_private: false,
  };
}
