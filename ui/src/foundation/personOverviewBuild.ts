import type { EpisodeMetadata, PersonMetadata, ReportMetadata } from '../commands';
import { isClosedEpisodeName } from './index';
import type { OverviewWorkCapacity, PersonOverviewData } from './personOverviewData';
import { extractNextSessionQuestions } from './personOverviewSnapshot';

// Builds the person overview from the records the back end gives.

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAY_MS = 86_400_000;

// The calendar day of a "YYYY-MM-DD" text, or undefined when it is not a real date.
function calendarDay(text: unknown): { y: number; m: number; d: number } | undefined {
  if (typeof text !== 'string') return undefined;
  const match = DATE.exec(text);
  if (!match) return undefined;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const probe = new Date(y, m - 1, d);
  if (probe.getFullYear() !== y || probe.getMonth() !== m - 1 || probe.getDate() !== d) return undefined;
  return { y, m, d };
}

export function ageOn(dateOfBirth: unknown, now: Date): number | null {
  const born = calendarDay(dateOfBirth);
  if (!born) return null;
  let age = now.getFullYear() - born.y;
  const month = now.getMonth() + 1;
  if (month < born.m || (month === born.m && now.getDate() < born.d)) age -= 1;
  return age >= 0 && age <= 129 ? age : null;
}

// Whole days from the first sick day to today (local calendar); null when malformed or future.
export function daysSince(firstDay: unknown, now: Date): number | null {
  const day = calendarDay(firstDay);
  if (!day) return null;
  const days = Math.round(
    (Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()) - Date.UTC(day.y, day.m - 1, day.d)) / DAY_MS,
  );
  return days < 0 ? null : days;
}

function text(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

export function sourceDateOf(filename: string): string {
  const m = /^(\d{4})(\d{2})(\d{2})/.exec(filename);
  return m ? `${m[1]}-${m[2]}-${m[3]}` : '';
}

export function sortReports(reports: ReportMetadata[]): ReportMetadata[] {
  return [...reports].sort((a, b) => b.filename.localeCompare(a.filename));
}

export function latestConsultation(sorted: ReportMetadata[]): ReportMetadata | undefined {
  return sorted.find((r) => !r.report_type || r.report_type === 'consultation') ?? sorted[0];
}

export interface OverviewSources {
  patient: string;
  specialty: string;
  episode: string;
  record: PersonMetadata | null;
  episodeMeta: EpisodeMetadata | null;
  reports: ReportMetadata[];
  latestText: string | null;
  sickLeaveTracking: boolean;
  now: Date;
}

export function buildPersonOverview(s: OverviewSources): PersonOverviewData {
  const record = s.record;
  const ep = s.episodeMeta;
  const companies = Array.isArray(record?.companies) ? record.companies : [];
  const company = companies.find((c) => c.active === true) ?? companies[0];
  const employer = text(ep?.company_name) || text(company?.name);
  const isPreventative = ep?.is_preventative === true;
  const firstSickDayDate = text(ep?.first_sick_day_date);
  const daysSick = isPreventative || !s.sickLeaveTracking ? null : daysSince(firstSickDayDate, s.now);
  const sorted = sortReports(s.reports);
  const latest = latestConsultation(sorted);
  let workCapacity: OverviewWorkCapacity | null = null;
  if (latest && (latest.hours_limitation || latest.work_resumption || (latest.limitations ?? []).length > 0)) {
    workCapacity = {
      hours_limitation: latest.hours_limitation ?? null,
      work_resumption: latest.work_resumption ?? null,
      limitations: latest.limitations ?? null,
      parsed_at: latest.work_capacity_parsed_at ?? null,
    };
  }
  const name = text(record?.name);
  const folderName = s.patient.split(' (')[0] || s.patient;
  return {
    patientName: name || folderName,
    age: ageOn(record?.date_of_birth, s.now),
    dateOfBirth: text(record?.date_of_birth),
    employer,
    department: text(company?.department),
    jobTitle: text(record?.job_title),
    specialty: s.specialty,
    episode: s.episode,
    firstSickDayDate,
    isPreventative,
    daysSick,
    poortwachterWeek: daysSick === null ? null : Math.floor(daysSick / 7) + 1,
    episodeClosed: Boolean(ep?.closed_date) || isClosedEpisodeName(s.episode),
    patientInfo: text(ep?.patient_info),
    caseId: text(ep?.case_id) || null,
    references: Array.isArray(ep?.references) ? ep.references : [],
    openQuestions: latest && s.latestText ? extractNextSessionQuestions(s.latestText) : [],
    openQuestionsSourceDate: latest ? sourceDateOf(latest.filename) : '',
    openQuestionsSourceFile: latest?.filename ?? '',
    recentReports: sorted.slice(0, 5).map((r) => ({ filename: r.filename, reportType: text(r.report_type) })),
    workCapacity,
    workCapacityParsed: s.sickLeaveTracking ? Boolean(latest?.work_capacity_parsed_at) : true,
    workCapacitySourceFile: latest?.filename ?? '',
  };
}
