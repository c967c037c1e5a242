// The filtering, age and AI-answer rules of the bulk to-do review, as plain functions.

export interface ReviewTodoItem {
  patientFolder: string;
  patientName: string;
  line: string;
  text: string;
  date: string | null;
  isReferral: boolean;
}

export type TodoTypeFilter = 'all' | 'todo' | 'referral';

export interface TodoFilters {
  type: TodoTypeFilter;
  person: string;
  minAgeDays: number;
  text: string;
}

export const emptyTodoFilters: TodoFilters = { type: 'all', person: '', minAgeDays: 0, text: '' };

const DAY_MS = 24 * 60 * 60 * 1000;

// Local midnight of the given moment.
export function localMidnight(at: Date): Date {
  return new Date(at.getFullYear(), at.getMonth(), at.getDate());
}

// Whole days from the item's date (local midnight) to today; null without a readable date.
export function todoAgeDays(date: string | null, today: Date): number | null {
  if (!date) return null;
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return null;
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  const at = new Date(year, month - 1, day);
  if (at.getFullYear() !== year || at.getMonth() !== month - 1 || at.getDate() !== day) return null;
  // Both moments are local midnights: rounding absorbs the hour that summer time adds or takes.
  return Math.round((localMidnight(today).getTime() - at.getTime()) / DAY_MS);
}

// Positions in the scanned list of the items that pass every filter, in scan order.
export function visiblePositions(items: readonly ReviewTodoItem[], filters: TodoFilters, today: Date): number[] {
  const needle = filters.text.trim().toLowerCase();
  const out: number[] = [];
  items.forEach((item, position) => {
    if (filters.type === 'todo' && item.isReferral) return;
    if (filters.type === 'referral' && !item.isReferral) return;
    if (filters.person && item.patientName !== filters.person) return;
    if (needle && !item.text.toLowerCase().includes(needle)) return;
    if (filters.minAgeDays > 0) {
      const age = todoAgeDays(item.date, today);
      if (age === null || age < filters.minAgeDays) return;
    }
    out.push(position);
  });
  return out;
}

// The minimum-age field: empty or unreadable input counts as 0.
export function parseMinAge(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

export interface AiReviewEntry {
  index: unknown;
  reason: unknown;
}

// The JSON array in the model's answer (thinking blocks already removed): the text from the
// first "[" to the last "]".
export function parseAiReviewAnswer(answer: string): AiReviewEntry[] {
  const start = answer.indexOf('[');
  const end = answer.lastIndexOf(']');
  if (start < 0 || end < 0 || end < start) throw new Error('AI did not return a JSON list.');
  const parsed: unknown = JSON.parse(answer.slice(start, end + 1));
  if (!Array.isArray(parsed)) throw new Error('AI did not return a JSON list.');
  return parsed.map((entry): AiReviewEntry => {
    if (entry && typeof entry === 'object') {
      const e = entry as Record<string, unknown>;
      return { index: e.index, reason: e.reason };
    }
    return { index: undefined, reason: undefined };
  });
}

// The numbered list sent to the model: the number counts the visible items from 0.
export function aiReviewUserPrompt(items: readonly ReviewTodoItem[], visible: readonly number[]): string {
  return visible.map((position, n) => `${n}. ${items[position].text}`).join('\n');
}

export const AI_REVIEW_SYSTEM_PROMPT =
  'You help a Dutch occupational physician safely bulk-close to-do items. You receive a numbered list of open to-do items (patient names are redacted). Identify ONLY the items that look like they are probably still PENDING and should NOT be auto-marked done — e.g. urgent, time-sensitive, or clearly not yet acted upon. Respond with ONLY a JSON array of objects {"index": <number>, "reason": "<short reason>"} for the items to KEEP OPEN. If every item is safe to close, respond with []. No prose, JSON only.';

export function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}
