import { startTransition, useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { useLatest } from '../hooks/useLatest';
import { getEpisodeMetadata, getPatientMetadata, getVaultIndex, type PersonMetadata } from '../commands';
import { errorText } from '../foundation/errors';
import { localDateKey } from '../foundation/calendarDates';
import { localDateTimeString } from '../foundation/formData';
import { splitStoredThinking } from '../foundation/thinking';
import type { ConsultationFormData, InputTemplate } from '../foundation/types';
import { getPatientMemory } from '../foundation/patientMemory';
import type { UseConsultationFormResult } from '../hooks/useConsultationForm';
import type { UseReportGenerationResult } from '../hooks/useReportGeneration';
import type { UseVaultIndexResult } from '../hooks/useVaultIndex';
import type { MainView, SelectedEpisode } from './types';
import { folderDateOfBirth, folderDisplayName, fullName, reportDateFromFilename } from './vaultNaming';

export interface FormFillDeps {
  form: UseConsultationFormResult;
  generation: UseReportGenerationResult;
  vault: UseVaultIndexResult;
  clearPipeline: () => void;
  vaultPath: string;
  useCaseMemory: boolean;
  primarySpecialty: string;
  inputTemplates: InputTemplate[];
  categories: string[];
  setSelectedCategoryFilter: (category: string | null) => void;
  currentSpecialty: string;
  setCurrentSpecialty: (name: string) => void;
  setMainView: (view: MainView) => void;
  selectedEpisode: SelectedEpisode | null;
  setSelectedEpisode: (episode: SelectedEpisode | null) => void;
  setPendingAudio: (path: string | null) => void;
  privateMode: boolean;
  setPrivateMode: (on: boolean) => void;
  formScrollRef: RefObject<HTMLDivElement | null>;
}

function defaultInput(templates: InputTemplate[], field: 'patient_details' | 'doctor_input'): string {
  return templates.find((t) => t.field === field && t.isDefault)?.content ?? '';
}

function firstCompany(record: PersonMetadata): string | null {
  const name = record.companies?.[0]?.name;
  return typeof name === 'string' && name !== '' ? name : null;
}

// Keeps the consultation form in step with the vault: fills it from a person or an episode,
// clears it, switches private mode, opens stored reports and the previous session, and derives
// the person's name and memory. The last fill started is the one that lands.
export function useFormFill(d: FormFillDeps) {
  const depsRef = useLatest(d);
  const fillCounter = useRef(0);
  const [replaceRequest, setReplaceRequest] = useState<(() => void) | null>(null);
  // Counts the stored reports opened into the panel, so that the page can bring each into view.
  const [reportsOpened, setReportsOpened] = useState(0);
  const { setFormData } = d.form;

  const scrollFormToTop = useCallback(() => {
    requestAnimationFrame(() =>
      requestAnimationFrame(() => depsRef.current.formScrollRef.current?.scrollTo({ top: 0, behavior: 'smooth' })),
    );
  }, [depsRef]);

  const clearForm = useCallback(() => {
    const { inputTemplates, generation, vault, clearPipeline, setPendingAudio, setCurrentSpecialty, primarySpecialty } =
      depsRef.current;
    setFormData((prev) => ({
      ...prev,
      first_sick_day_date: '',
      patient_data: '',
      patient_history: '',
      work: '',
      transcription: '',
      opmerking: '',
      opmerking_arts: '',
      case_details: '',
      patient_name: '',
      first_name: '',
      prefix: '',
      last_name: '',
      date_of_birth: '',
      company_name: '',
      sex: '',
      age: '',
      appointment_datetime: '',
      is_preventative: false,
      patient_details: defaultInput(inputTemplates, 'patient_details'),
      doctor_input: defaultInput(inputTemplates, 'doctor_input'),
    }));
    generation.clearResult();
    clearPipeline();
    vault.setCurrentReport(null);
    setPendingAudio(null);
    setCurrentSpecialty(primarySpecialty);
  }, [depsRef, setFormData]);

  // Runs an action that replaces the person, asking first when the form holds one.
  const guardReplace = useCallback(
    (action: () => void) => {
      if (depsRef.current.form.formData.patient_name.trim() === '') action();
      else setReplaceRequest(() => action);
    },
    [depsRef],
  );

  const namesFrom = (record: PersonMetadata, folder: string) => ({
    first_name: record.first_name ?? '',
    prefix: record.prefix ?? '',
    last_name: record.last_name ?? '',
    patient_name: fullName(record) || folderDisplayName(folder),
  });

  const fillFromPerson = useCallback(
    async (folder: string) => {
      clearForm();
      const mine = ++fillCounter.current;
      try {
        const record = await getPatientMetadata({ patient: folder, vaultPath: depsRef.current.vaultPath || null });
        if (mine !== fillCounter.current) return;
        depsRef.current.setMainView({ type: 'consultation' });
        const dob = folderDateOfBirth(folder);
        const company = firstCompany(record);
        setFormData((prev) => ({
          ...prev,
          ...namesFrom(record, folder),
          date_of_birth: dob ?? prev.date_of_birth,
          company_name: company ?? prev.company_name,
        }));
        scrollFormToTop();
      } catch (e) {
        console.error('Failed to fill form from person:', e);
      }
    },
    [clearForm, depsRef, setFormData, scrollFormToTop],
  );

  const fillFromEpisode = useCallback(
    async (patient: string, episode: string, specialty: string) => {
      clearForm();
      const domain = specialty || depsRef.current.primarySpecialty;
      depsRef.current.setCurrentSpecialty(domain);
      const mine = ++fillCounter.current;
      const vaultPath = depsRef.current.vaultPath || null;
      try {
        const [record, meta] = await Promise.all([
          getPatientMetadata({ patient, vaultPath }),
          getEpisodeMetadata({ patient, episode, specialty: specialty || null, vaultPath }),
        ]);
        if (mine !== fillCounter.current) return;
        depsRef.current.setMainView({ type: 'consultation' });
        const dob = folderDateOfBirth(patient);
        const preventative = meta?.is_preventative ?? false;
        setFormData((prev) => ({
          ...prev,
          ...namesFrom(record, patient),
          date_of_birth: dob ?? prev.date_of_birth,
          company_name: meta?.company_name || firstCompany(record) || prev.company_name,
          is_preventative: preventative,
          first_sick_day_date: preventative ? '' : (meta?.first_sick_day_date ?? ''),
        }));
        depsRef.current.setSelectedEpisode({ patient, episode, specialty });
        scrollFormToTop();
      } catch (e) {
        console.error('Failed to fill form from episode:', e);
      }
    },
    [clearForm, depsRef, setFormData, scrollFormToTop],
  );

  const selectEpisode = useCallback(
    (patient: string, episode: string, specialty: string, preventative: boolean, dateRest: string) => {
      clearForm();
      depsRef.current.setCurrentSpecialty(specialty);
      depsRef.current.setMainView({ type: 'consultation' });
      const dob = folderDateOfBirth(patient);
      setFormData((prev) => ({
        ...prev,
        patient_name: folderDisplayName(patient),
        date_of_birth: dob ?? prev.date_of_birth,
        is_preventative: preventative,
        first_sick_day_date: preventative ? '' : dateRest,
      }));
      const mine = ++fillCounter.current;
      getPatientMetadata({ patient, vaultPath: depsRef.current.vaultPath || null }).then(
        (record) => {
          if (mine !== fillCounter.current) return;
          const name = fullName(record);
          // As the choice of the episode itself, the names follow in a transition.
          startTransition(() =>
            setFormData((prev) => ({
              ...prev,
              first_name: record.first_name ?? '',
              prefix: record.prefix ?? '',
              last_name: record.last_name ?? '',
              patient_name: name || prev.patient_name,
            })),
          );
        },
        () => undefined,
      );
      depsRef.current.setSelectedEpisode({ patient, episode, specialty });
      scrollFormToTop();
    },
    [clearForm, depsRef, setFormData, scrollFormToTop],
  );

  // After the person editor saved a person it opened from the form for a new person, the form
  // takes that person (the editor names the saved folder).
  const afterPersonCreated = useCallback(
    async (folder: string) => {
      const vaultPath = depsRef.current.vaultPath || null;
      try {
        const [record, index] = await Promise.all([
          getPatientMetadata({ patient: folder, vaultPath }),
          getVaultIndex({ vaultPath }),
        ]);
        const dob = folderDateOfBirth(folder);
        const listed = index[folder]?.companies?.[0];
        const company = typeof listed === 'string' && listed !== '' ? listed : null;
        setFormData((prev) => ({
          ...prev,
          ...namesFrom(record, folder),
          date_of_birth: dob ?? prev.date_of_birth,
          company_name: company ?? prev.company_name,
        }));
      } catch (e) {
        console.error('Failed to fill form after person creation:', e);
      }
    },
    [depsRef, setFormData],
  );

  const togglePrivateMode = useCallback(() => {
    const on = !depsRef.current.privateMode;
    depsRef.current.setPrivateMode(on);
    if (on) {
      const now = new Date();
      setFormData((prev) => ({
        ...prev,
        patient_name: '',
        first_name: '',
        prefix: '',
        last_name: '',
        date_of_birth: '',
        company_name: '',
        is_private: true,
        is_preventative: true,
        appointment_datetime: localDateTimeString(now),
        date: localDateKey(now),
      }));
    } else {
      depsRef.current.form.clearPersonData();
    }
  }, [depsRef, setFormData]);

  const openReport = useCallback(
    async (patient: string, episode: string, filename: string, specialty: string) => {
      const { vault, generation } = depsRef.current;
      // The form takes the report's date with the answer, so that the whole form is drawn once,
      // with the report, rather than at the click as well.
      const date = reportDateFromFilename(filename);
      const takeDate = () => {
        if (date) setFormData((prev) => (prev.date === date ? prev : { ...prev, date }));
      };
      try {
        const text = await vault.loadReport(patient, episode, filename, specialty);
        takeDate();
        const { thinking, body } = splitStoredThinking(text);
        generation.setThinking(thinking);
        generation.setResult(body);
        generation.setGenerationStamp(null);
        generation.setStatus('done');
        setReportsOpened((n) => n + 1);
      } catch (e) {
        takeDate();
        console.error('Failed to load report:', e);
        generation.setError(`Failed to load report: ${errorText(e)}`);
      }
    },
    [depsRef, setFormData],
  );

  const loadPreviousSession = useCallback(async () => {
    const { selectedEpisode, vault, generation } = depsRef.current;
    if (!selectedEpisode) {
      generation.setError('Select an episode first to load its previous session.');
      return;
    }
    const text = await vault.loadLastNote(selectedEpisode.patient, selectedEpisode.episode, selectedEpisode.specialty);
    if (!text) {
      generation.setError('No previous session found in this episode.');
      return;
    }
    const trimmed = text.trim();
    setFormData((prev) => ({
      ...prev,
      patient_details: prev.patient_details.trim() === '' ? trimmed : `${prev.patient_details}\n\n${trimmed}`,
    }));
  }, [depsRef, setFormData]);

  // The person's name follows its parts.
  const { first_name, prefix, last_name, patient_name, date_of_birth } = d.form.formData;
  useEffect(() => {
    if (!first_name && !prefix && !last_name) return;
    const name = fullName({ first_name, prefix, last_name });
    setFormData((prev) => (prev.patient_name === name ? prev : { ...prev, patient_name: name }));
  }, [first_name, prefix, last_name, setFormData]);

  // The person's memory goes along with the prompt while the memory switch is on.
  const { useCaseMemory, vaultPath } = d;
  const name = patient_name.trim();
  const dob = date_of_birth.trim();
  const memoryKey = !useCaseMemory || name === '' || dob === '' ? null : `${name} (${dob})\n${vaultPath}`;
  // Undefined while it is read (or when reading failed): the form keeps what it has.
  const memory = useCommandAnswer(memoryKey, () => getPatientMemory(`${name} (${dob})`, vaultPath || null)).value;
  useEffect(() => {
    if (memoryKey !== null && memory === undefined) return;
    setFormData((prev) => {
      if (memoryKey !== null && typeof memory === 'string')
        return prev.patient_memory === memory ? prev : { ...prev, patient_memory: memory };
      if (prev.patient_memory === undefined) return prev;
      const next: ConsultationFormData = { ...prev };
      delete next.patient_memory;
      return next;
    });
  }, [memoryKey, memory, setFormData]);

  // Empty details and doctor input take their default starter texts, drawn after what the page
  // shows first (at start, the first frame does not wait for the form's texts).
  const { inputTemplates } = d;
  useEffect(() => {
    if (inputTemplates.length === 0) return;
    const details = defaultInput(inputTemplates, 'patient_details');
    const doctor = defaultInput(inputTemplates, 'doctor_input');
    startTransition(() =>
      setFormData((prev) => {
        const fillDetails = prev.patient_details === '' && details !== '';
        const fillDoctor = prev.doctor_input === '' && doctor !== '';
        if (!fillDetails && !fillDoctor) return prev;
        return {
          ...prev,
          patient_details: fillDetails ? details : prev.patient_details,
          doctor_input: fillDoctor ? doctor : prev.doctor_input,
        };
      }),
    );
  }, [inputTemplates, setFormData]);

  // The library's category filter follows the domain.
  const { currentSpecialty } = d;
  useEffect(() => {
    const { categories, setSelectedCategoryFilter, primarySpecialty } = depsRef.current;
    const match = categories.find((c) => c.toLowerCase() === currentSpecialty.toLowerCase());
    if (match) setSelectedCategoryFilter(match);
    else if (currentSpecialty === primarySpecialty) setSelectedCategoryFilter(null);
  }, [currentSpecialty, depsRef]);

  return {
    clearForm,
    guardReplace,
    replaceRequest,
    answerReplace: (replace: boolean) => {
      const action = replaceRequest;
      setReplaceRequest(null);
      if (replace) action?.();
    },
    fillFromPerson,
    fillFromEpisode,
    selectEpisode,
    afterPersonCreated,
    togglePrivateMode,
    openReport,
    reportsOpened,
    loadPreviousSession,
  };
}
