import type { LibraryPreset } from '../types';
import { dutchDomains } from './domains';
import { dutchPipelines } from './dutchPipelines';
import {
  dutchDossierQaPrompt,
  dutchSummarySystemPrompt,
  dutchSummaryUserPrompt,
  dutchSystemPrompt,
} from './dutchPrompts';
import { dutchSnippets } from './dutchSnippets';
import { dutchTemplates } from './dutchTemplates';
import { DOCTOR_INPUT_CONTENT, PATIENT_DETAILS_INPUT_CONTENT } from './fallbacks';

// The library a new user of this edition starts with: the Dutch occupational-health preset.

export const dutchLibraryPreset: LibraryPreset = {
  version: '1.0',
  systemPrompt: dutchSystemPrompt,
  dossierQaPrompt: dutchDossierQaPrompt,
  summarySystemPrompt: dutchSummarySystemPrompt,
  summaryUserPrompt: dutchSummaryUserPrompt,
  templates: dutchTemplates,
  snippets: dutchSnippets,
  pipelines: dutchPipelines,
  inputTemplates: [
    {
      id: 'default-patient-details',
      name: 'Standard Details',
      content: PATIENT_DETAILS_INPUT_CONTENT,
      field: 'patient_details',
      isDefault: true,
    },
    {
      id: 'default-doctor-input',
      name: 'Standard Doctor Input',
      content: DOCTOR_INPUT_CONTENT,
      field: 'doctor_input',
      isDefault: true,
    },
  ],
  specialties: dutchDomains,
  categories: ['report', 'uwv_form', 'letter', 'referral', 'qa'],
  professionTypes: [
    'Bedrijfsarts',
    'AIOS',
    'ANIOS',
    'Verpleegkundig specialist',
    'Psycholoog',
    'Fysiotherapeut',
    'Ergotherapeut',
    'Diëtist',
    'Maatschappelijk werker',
    'Coach',
    'Overig',
  ],
};

// The preset of this build.
export const presetLibrary: LibraryPreset = dutchLibraryPreset;
