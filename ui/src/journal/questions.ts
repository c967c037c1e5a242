// Question entries of the journal, read leniently, and the suggested questions.
import type { JsonObject } from '../commands';

export interface QuestionData {
  answered: boolean;
  answer: string;
  category: string;
}

function record(data: unknown): Record<string, unknown> {
  return data !== null && typeof data === 'object' && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
}

export function readQuestionData(data: unknown): QuestionData {
  const d = record(data);
  return {
    answered: d.answered === true,
    answer: typeof d.answer === 'string' ? d.answer : '',
    category: typeof d.category === 'string' ? d.category : 'General',
  };
}

// The data of a question with the rest of what was stored kept.
export function questionDataWith(data: unknown, change: Partial<QuestionData>): JsonObject {
  return { ...(record(data) as JsonObject), ...readQuestionData(data), ...change };
}

export function questionSummary(data: unknown): string {
  const q = readQuestionData(data);
  if (!q.answered) return 'Waiting to ask';
  return q.answer ? `Answered: ${q.answer}` : 'Answered';
}

export interface SuggestionGroup {
  category: string;
  questions: readonly string[];
}

export const suggestedQuestions: readonly SuggestionGroup[] = [
  {
    category: 'The diagnosis',
    questions: [
      'What exactly has changed since last time?',
      'Where is it now, and has it spread?',
      'What do the scan results mean in plain words?',
      'Can I have a copy of the report?',
    ],
  },
  {
    category: 'Treatment',
    questions: [
      'What are my treatment options, including doing nothing for now?',
      'What is the aim of this treatment — cure, control, or comfort?',
      'How will we know if it is working, and when will we check?',
      'What happens if this treatment does not work?',
    ],
  },
  {
    category: 'What to expect',
    questions: [
      'What side effects are likely, and which ones should worry me?',
      'Who do I ring out of hours, and on what number?',
      'How will this affect how I feel day to day?',
      'How long will I need to be in hospital?',
    ],
  },
  {
    category: 'Looking ahead',
    questions: [
      'What does this mean for the months ahead?',
      'Is there anything I should be planning for now?',
      'Would you tell me honestly if things were getting worse?',
    ],
  },
  {
    category: 'Practical and support',
    questions: [
      'Can I keep working, driving, travelling?',
      'What support is there for my partner and family?',
      "Is there anyone I can talk to about how I'm coping?",
      'Are there trials or other options worth considering?',
    ],
  },
];

// The suggestions whose text is not yet the title of a question; empty categories left out.
export function openSuggestions(existingTitles: readonly string[]): SuggestionGroup[] {
  const taken = new Set(existingTitles.map((t) => t.trim().toLowerCase()));
  return suggestedQuestions
    .map((g) => ({ category: g.category, questions: g.questions.filter((q) => !taken.has(q.trim().toLowerCase())) }))
    .filter((g) => g.questions.length > 0);
}
