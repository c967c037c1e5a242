import type { Pipeline } from '../types';

// The two pipelines of the Dutch library: a report or a dossier answer, checked for medical terms
// that must not reach an employer, and rewritten in plain language when any are found.

const lines = (...parts: string[]): string => parts.join('\n');

const FINDINGS_INSTRUCTIONS = [
  'If NO forbidden medical terms are found, respond with exactly: NO_ISSUES_FOUND',
  '',
  'If you DO find forbidden terms, list each one with:',
  '1. The term found',
  '2. The exact sentence it appears in',
  '3. The suggested plain-language replacement',
];

export const dutchPipelines: Pipeline[] = [
  {
    id: 'default-beleid-check',
    name: 'Report + Beleid Term Check',
    categories: ['report'],
    description:
      "Generate a consultation report, then check 'Beleid & Terugkoppeling' for medical terminology that should not appear in employer-facing communication.",
    steps: [
      {
        id: 'generate',
        name: 'Generate Report',
        type: 'llm',
        systemPrompt: '{{systemPrompt}}',
        userPromptTemplate: '{{userPrompt}}',
      },
      {
        id: 'check-terms',
        name: 'Check Medical Terms',
        type: 'llm',
        extractSection: 'Beleid & Terugkoppeling',
        stopIf: 'NO_ISSUES_FOUND',
        systemPrompt:
          'You are a medical language reviewer for Dutch occupational health reports (bedrijfsgeneeskunde). Your task is to identify medical terminology in employer-facing text that violates privacy guidelines. The employer may only receive information about functional limitations and work capacity — never diagnoses, treatments, or medical history.',
        userPromptTemplate: lines(
          'Check the following section from a bedrijfsarts report for medical terminology that should NOT appear in employer-facing communication.',
          '',
          'Forbidden terms and their plain-language replacements:',
          '{{medical_jargon}}',
          '',
          'Text to check:',
          '{{section:Beleid & Terugkoppeling}}',
          '',
          ...FINDINGS_INSTRUCTIONS,
        ),
      },
      {
        id: 'rewrite',
        name: 'Rewrite Flagged Terms',
        type: 'llm',
        systemPrompt:
          'You are a medical writer specialising in clear, accessible Dutch for employer-facing occupational health reports. Replace medical jargon with plain language while preserving the clinical meaning and professional tone. Return ONLY the rewritten section text — no explanations or preamble.',
        userPromptTemplate: lines(
          'Rewrite the following section from a bedrijfsarts report, replacing the flagged medical terms with their plain-language equivalents. Keep all other text exactly as-is. Return only the rewritten section.',
          '',
          'Original section:',
          '{{section:Beleid & Terugkoppeling}}',
          '',
          'Flagged terms and replacements:',
          '{{input}}',
        ),
      },
    ],
  },
  {
    id: 'default-qa-term-check',
    name: 'Q&A + Term Check',
    categories: ['qa'],
    description:
      'Answer a dossier question, then check the answer for medical terminology and rewrite in plain language if needed.',
    steps: [
      {
        id: 'qa-check-terms',
        name: 'Check Medical Terms',
        type: 'llm',
        stopIf: 'NO_ISSUES_FOUND',
        systemPrompt:
          'You are a medical language reviewer for Dutch occupational health reports (bedrijfsgeneeskunde). Your task is to identify medical terminology in text that should be written in plain language for non-medical readers.',
        userPromptTemplate: lines(
          'Check the following Q&A answer for medical terminology that should be rewritten in plain language.',
          '',
          'Forbidden terms and their plain-language replacements:',
          '{{medical_jargon}}',
          '',
          'Text to check:',
          '{{input}}',
          '',
          ...FINDINGS_INSTRUCTIONS,
        ),
      },
      {
        id: 'qa-rewrite',
        name: 'Rewrite in Plain Language',
        type: 'llm',
        systemPrompt:
          'You are a medical writer specialising in clear, accessible Dutch. Replace medical jargon with plain language while preserving the meaning and professional tone. Return ONLY the rewritten text — no explanations or preamble.',
        userPromptTemplate: lines(
          'Rewrite the following text, replacing the flagged medical terms with their plain-language equivalents. Keep all other text exactly as-is. Return only the rewritten text.',
          '',
          'Original text:',
          '{{original}}',
          '',
          'Flagged terms and replacements:',
          '{{input}}',
        ),
      },
    ],
  },
];
