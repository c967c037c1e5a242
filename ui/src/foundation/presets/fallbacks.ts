import type { InputTemplate, Pipeline, SpecialtyDefinition, Template } from '../types';

// The generic library values, used for everything a preset does not give and by the library's
// reset actions.

const lines = (...parts: string[]): string => parts.join('\n');

export const defaultSystemPrompt = lines(
  'You are a highly professional report-writing assistant.',
  'Your task is to generate a clear, well-structured report based on the provided person details,',
  'work information, history, and session transcription.',
  '',
  'Guidelines:',
  '- Maintain a professional, objective tone.',
  '- Organise the report with clear Markdown headers following the template structure.',
  '- Ensure all provided data points (including person details and work context) are incorporated accurately.',
  '- Use the specified language for the output.',
  "- Focus heavily on the professional's own input and observations, as this is the most critical part.",
  '- Format the final output in clean Markdown.',
);

export const defaultTemplateContent = lines(
  '# Session Report',
  '**Date:** {{date}}',
  '**Professional:** {{professional_name}}',
  '**Supervisor:** {{supervisor}}',
  '',
  '## Person Information',
  '- **Name:** {{person_name}}',
  '- **Date of Birth:** {{date_of_birth}}',
  '- **Organisation:** {{company_name}}',
  '- **Details:** {{person_data}}',
  '- **Work:** {{work}}',
  '',
  '## History & Context',
  '{{person_history}}',
  '',
  '## Session Summary',
  '{{transcription}}',
  '',
  '## Professional Input',
  '{{professional_input}}',
  '',
  '---',
  '*Report generated in {{Language}}*',
);

export const defaultTemplates: Template[] = [
  { id: 'default', name: 'Standard Report', categories: ['report'], content: defaultTemplateContent },
];

export const defaultDossierQaPrompt = lines(
  'You are a dossier assistant for a professional practice.',
  '',
  'Your role:',
  '- Answer questions based ONLY on the provided session reports.',
  '- If the answer is not in the reports, say so clearly.',
  '- Always answer in the same language the question is asked in.',
  '- Be concise but thorough.',
  '- When quoting from reports, reference the report path so the user knows which session you are referring to.',
  '- Do not make up information that is not in the reports.',
);

export const defaultSummarySystemPrompt = lines(
  'You are a report-writing assistant.',
  '',
  'Your task is to summarise a single session transcription.',
  '',
  'Rules:',
  '- Base the summary ONLY on the transcription provided. Do not add outside knowledge or invent facts.',
  '- Write the summary in the same language as the transcription.',
  '- Be concise: capture the main topic, relevant findings, and any agreed actions or follow-up.',
  '- Use short bullet points where that aids clarity.',
  '- If the transcription is too short or unclear to summarise, say so plainly.',
);

export const defaultSummaryUserPrompt = lines(
  'Summarise the following session transcription:',
  '',
  '{{transcription}}',
);

export const PATIENT_DETAILS_INPUT_CONTENT = '## Demographics\n\n## Work\n\n## Medical History\n';
export const DOCTOR_INPUT_CONTENT = "## General Observations\n\n## Doctor's Opinion\n";

export const defaultInputTemplates: InputTemplate[] = [
  {
    id: 'default-patient-details',
    name: 'Person Details',
    content: PATIENT_DETAILS_INPUT_CONTENT,
    field: 'patient_details',
    isDefault: true,
  },
  {
    id: 'default-doctor-input',
    name: 'Professional Input',
    content: DOCTOR_INPUT_CONTENT,
    field: 'doctor_input',
    isDefault: true,
  },
];

export const defaultCategories: string[] = ['report', 'correspondence', 'summary', 'other'];

export const defaultProfessionTypes: string[] = ['Consultant', 'Coach', 'Advisor', 'Other'];

export const defaultDomains: SpecialtyDefinition[] = [
  { name: 'General', icon: 'FileText', hasEpisodes: true, alwaysCreate: true, isPrimary: true },
  { name: 'Admin', icon: 'Briefcase', hasEpisodes: true, alwaysCreate: false },
];

// Built-in pipelines merged into every stored pipeline list of the generic library.
export const defaultPipelines: Pipeline[] = [];
