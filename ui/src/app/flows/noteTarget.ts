import type { ConsultationFormData } from '../../foundation/types';
import type { CurrentReport } from '../../hooks/useVaultIndex';
import { episodeNameOf } from '../vaultNaming';

// Where the to-do and referral dialogs write: the open report's person, else the person the
// form names with a date of birth; and the source line that names the report or session.
export interface NoteTarget {
  patientFolderName?: string;
  source?: string;
}

const DEFAULT_DOMAIN = 'Occupational Medicine';

export function noteTarget(open: CurrentReport | null, form: ConsultationFormData): NoteTarget {
  if (open) {
    return {
      patientFolderName: open.patient,
      source: `${open.specialty || DEFAULT_DOMAIN} / ${open.episode || ''} / ${open.filename}`,
    };
  }
  if (form.patient_name && form.date_of_birth) {
    return {
      patientFolderName: `${form.patient_name} (${form.date_of_birth})`,
      source: `${DEFAULT_DOMAIN} / ${episodeNameOf(form)} / ${form.date.replace(/-/g, '')} Consultation.md`,
    };
  }
  return {};
}
