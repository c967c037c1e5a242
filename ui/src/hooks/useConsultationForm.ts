import { useCallback, useState, type Dispatch, type SetStateAction } from 'react';
import {
  createDefaultFormData,
  readStoredText,
  storageKeys,
  writeStored,
  type ConsultationFormData,
} from '../foundation';

// The consultation form's data. The last professional's and supervisor's names are remembered.

export type FormField = keyof ConsultationFormData;

export interface FieldChange {
  target: { name: string; value: string };
}

export interface UseConsultationFormResult {
  formData: ConsultationFormData;
  setFormData: Dispatch<SetStateAction<ConsultationFormData>>;
  handleInputChange: (event: FieldChange) => void;
  togglePreventative: () => void;
  clearPersonData: () => void;
  clearAll: () => void;
  updateField: <K extends FormField>(field: K, value: ConsultationFormData[K]) => void;
  appendToField: (field: FormField, text: string) => void;
}

function freshForm(): ConsultationFormData {
  return createDefaultFormData(
    readStoredText(storageKeys.LAST_DOCTOR) ?? '',
    readStoredText(storageKeys.LAST_SUPERVISOR) ?? '',
  );
}

export function useConsultationForm(): UseConsultationFormResult {
  const [formData, setFormData] = useState<ConsultationFormData>(freshForm);

  const handleInputChange = useCallback((event: FieldChange) => {
    const { name, value } = event.target;
    setFormData((f) => ({ ...f, [name]: value }));
    if (name === 'nameCompanyDoctor') writeStored(storageKeys.LAST_DOCTOR, value);
    if (name === 'supervisor') writeStored(storageKeys.LAST_SUPERVISOR, value);
  }, []);

  const togglePreventative = useCallback(() => {
    setFormData((f) => ({ ...f, is_preventative: !f.is_preventative }));
  }, []);

  const clearPersonData = useCallback(() => {
    setFormData((f) => ({
      date: f.date,
      nameCompanyDoctor: f.nameCompanyDoctor,
      supervisor: f.supervisor,
      Language: f.Language,
      first_name: '',
      prefix: '',
      last_name: '',
      patient_name: '',
      date_of_birth: '',
      company_name: '',
      department_name: '',
      first_sick_day_date: '',
      patient_data: '',
      patient_history: '',
      work: '',
      patient_details: '',
      transcription: '',
      opmerking: '',
      opmerking_arts: '',
      doctor_input: '',
      case_details: '',
      sex: '',
      age: '',
      appointment_datetime: '',
      is_preventative: false,
      is_private: false,
    }));
  }, []);

  const clearAll = useCallback(() => setFormData(freshForm()), []);

  const updateField = useCallback(<K extends FormField>(field: K, value: ConsultationFormData[K]) => {
    setFormData((f) => ({ ...f, [field]: value }));
  }, []);

  const appendToField = useCallback((field: FormField, text: string) => {
    setFormData((f) => {
      const current = f[field];
      const existing = typeof current === 'string' ? current : '';
      return { ...f, [field]: existing ? `${existing}\n\n${text}` : text };
    });
  }, []);

  return {
    formData,
    setFormData,
    handleInputChange,
    togglePreventative,
    clearPersonData,
    clearAll,
    updateField,
    appendToField,
  };
}
