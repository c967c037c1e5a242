import { templateBody } from './frontmatter';
import type { HoursLimitation, OtherLimitation, WorkCapacityFacts, WorkResumption, WorkResumptionDay } from './types';

// The prompts that ask a model for the work-capacity facts of a consultation report, and the
// parser that checks and bounds its answer.

const SCHEMA_LINES: ReadonlyArray<readonly [number, string]> = [
  [0, '{'],
  [2, '"hours_limitation": {'],
  [4, '"applies": boolean,'],
  [4, '"hours_per_day": number | null,'],
  [4, '"hours_per_week": number | null,'],
  [4, '"reason": string | null'],
  [2, '} | null,'],
  [2, '"work_resumption": {'],
  [4, '"full_day_hours": number | null,'],
  [4, '"reason": string | null,'],
  [4, '"schedule": ['],
  [6, '{ "day": string, "hours": number, "note": string | null }'],
  [4, ']'],
  [2, '} | null,'],
  [2, '"limitations": ['],
  [4, '{ "description": string, "reason": string | null }'],
  [2, '] | null'],
  [0, '}'],
];

export const WORK_CAPACITY_SCHEMA = SCHEMA_LINES.map(([indent, text]) => ' '.repeat(indent) + text).join('\n');

const SYSTEM_PROMPT = [
  'You extract structured work-capacity facts from a Dutch occupational-health consultation report.',
  '',
  'FACTS ONLY — extract only what is explicitly stated in the report; never infer, estimate, or complete a partial schedule. Anything not mentioned stays null.',
  '',
  'Output STRICT JSON matching this schema:',
  WORK_CAPACITY_SCHEMA,
  '',
  'Rules:',
  '- Use null for anything not mentioned in the report.',
  '- "hours_limitation.applies" is true ONLY when a medische urenbeperking is explicitly stated. If none is stated, hours_limitation is null.',
  "- Schedule days as lowercase Dutch abbreviations (ma/di/wo/do/vr) when the day is identifiable, otherwise use the report's own label verbatim.",
  "- Keep reasons short and close to the report's own wording. Do not editorialise.",
  '- Output JSON only: no code fences, no commentary, no explanation.',
].join('\n');

export function workCapacitySystemPrompt(): string {
  return SYSTEM_PROMPT;
}

export function workCapacityUserPrompt(reportMarkdown: string): string {
  return `REPORT:\n${templateBody(reportMarkdown).trim()}`;
}

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function bounded(value: unknown, max: number): number | undefined {
  if (typeof value !== 'number' || !Number.isFinite(value)) return undefined;
  return Math.min(max, Math.max(0, value));
}

function text(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const trimmed = value.trim();
  return trimmed === '' ? undefined : trimmed;
}

const FENCED = /^```[A-Za-z]*\s*\n?([\s\S]*?)\n?\s*```$/;

function hoursLimitation(value: unknown): HoursLimitation | undefined {
  if (!isObject(value) || value.applies !== true) return undefined;
  const result: HoursLimitation = { applies: true };
  const perDay = bounded(value.hours_per_day, 24);
  const perWeek = bounded(value.hours_per_week, 168);
  const reason = text(value.reason);
  if (perDay !== undefined) result.hours_per_day = perDay;
  if (perWeek !== undefined) result.hours_per_week = perWeek;
  if (reason !== undefined) result.reason = reason;
  return result;
}

function workResumption(value: unknown): WorkResumption | undefined {
  if (!isObject(value)) return undefined;
  const schedule: WorkResumptionDay[] = [];
  for (const item of Array.isArray(value.schedule) ? value.schedule : []) {
    if (!isObject(item)) continue;
    const day = text(item.day);
    const hours = bounded(item.hours, 24);
    if (day === undefined || hours === undefined) continue;
    const entry: WorkResumptionDay = { day, hours };
    const note = text(item.note);
    if (note !== undefined) entry.note = note;
    schedule.push(entry);
  }
  if (schedule.length === 0) return undefined;
  const result: WorkResumption = { schedule };
  const fullDay = bounded(value.full_day_hours, 24);
  const reason = text(value.reason);
  if (fullDay !== undefined) result.full_day_hours = fullDay;
  if (reason !== undefined) result.reason = reason;
  return result;
}

function limitations(value: unknown): OtherLimitation[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const result: OtherLimitation[] = [];
  for (const item of value) {
    if (!isObject(item)) continue;
    const description = text(item.description);
    if (description === undefined) continue;
    const entry: OtherLimitation = { description };
    const reason = text(item.reason);
    if (reason !== undefined) entry.reason = reason;
    result.push(entry);
  }
  return result.length > 0 ? result : undefined;
}

// What a model's answer holds: `usable` is false when it is no JSON object at all (the stored
// facts must then stay as they are); a usable answer may still hold no facts (null).
export interface WorkCapacityAnswer {
  usable: boolean;
  facts: WorkCapacityFacts | null;
}

export function readWorkCapacityAnswer(answer: string | null | undefined): WorkCapacityAnswer {
  const unusable: WorkCapacityAnswer = { usable: false, facts: null };
  if (typeof answer !== 'string') return unusable;
  let body = answer.trim();
  if (body === '') return unusable;
  const fenced = FENCED.exec(body);
  if (fenced) body = fenced[1].trim();
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return unusable;
  }
  if (!isObject(parsed)) return unusable;
  const facts: WorkCapacityFacts = {};
  const hours = hoursLimitation(parsed.hours_limitation);
  const resumption = workResumption(parsed.work_resumption);
  const others = limitations(parsed.limitations);
  if (hours) facts.hours_limitation = hours;
  if (resumption) facts.work_resumption = resumption;
  if (others) facts.limitations = others;
  return { usable: true, facts: hours || resumption || others ? facts : null };
}

// The facts of a model's answer, or null when it holds nothing usable.
export function parseWorkCapacity(answer: string | null | undefined): WorkCapacityFacts | null {
  return readWorkCapacityAnswer(answer).facts;
}
