// What the person overview shows of a person and one of their episodes.

export interface OpenQuestion {
  text: string;
  checked: boolean;
}

export interface OverviewHoursLimitation {
  applies?: boolean;
  hours_per_day?: number | null;
  hours_per_week?: number | null;
  reason?: string | null;
}

export interface OverviewScheduleDay {
  day: string;
  hours: number;
  note?: string | null;
}

export interface OverviewWorkResumption {
  schedule?: OverviewScheduleDay[];
  full_day_hours?: number | null;
  reason?: string | null;
}

export interface OverviewLimitation {
  description: string;
  reason?: string | null;
}

export interface OverviewWorkCapacity {
  hours_limitation?: OverviewHoursLimitation | null;
  work_resumption?: OverviewWorkResumption | null;
  limitations?: OverviewLimitation[] | null;
  parsed_at?: string | null;
}

export interface OverviewReference {
  specialty: string;
  episode: string;
  note?: string | null;
}

export interface RecentReport {
  filename: string;
  reportType: string;
}

export interface PersonOverviewData {
  patientName: string;
  age: number | null;
  dateOfBirth: string;
  employer: string;
  department: string;
  jobTitle: string;
  specialty: string;
  episode: string;
  firstSickDayDate: string;
  isPreventative: boolean;
  daysSick: number | null;
  poortwachterWeek: number | null;
  episodeClosed: boolean;
  patientInfo: string;
  caseId: string | null;
  references: OverviewReference[];
  openQuestions: OpenQuestion[];
  openQuestionsSourceDate: string;
  openQuestionsSourceFile: string;
  recentReports: RecentReport[];
  workCapacity: OverviewWorkCapacity | null;
  workCapacityParsed: boolean;
  workCapacitySourceFile: string;
}
