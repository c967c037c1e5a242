import { localDateKey, twoDigits } from './calendarDates';
import type { ConsultationFormData } from './types';

// The blank consultation form. Dates follow the local calendar.

// "YYYY-MM-DDTHH:MM" of a moment in local time.
export function localDateTimeString(moment: Date = new Date()): string {
  return `${localDateKey(moment)}T${twoDigits(moment.getHours())}:${twoDigits(moment.getMinutes())}`;
}

export function createDefaultFormData(
  lastDoctor = '',
  lastSupervisor = '',
  now: Date = new Date(),
): ConsultationFormData {
  return {
    date: localDateKey(now),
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
