import type { JsonValue, Medication } from './declared';
import type { CaseDefinition, HoursLimitation, MemoryProposal, OtherLimitation, WorkResumption } from './map.gen';

// The records that cross the boundary between the page and the back end, in the JSON form
// the back end reads and writes them. Keys are exactly the back end's (most vault records use
// snake_case keys; a few listings use camelCase). A field written only when it has a value is
// optional here; `| null` marks fields the back end writes as null when they have none.
//
// Records the page sends back (person, company, memory proposal): an absent key and null both
// mean "none". The person, company, case and episode records also carry every other key they
// were stored with; those keys are not typed here, but they travel with the object: spread
// the record that was read (`{ ...read, name }`) when saving it, and nothing is lost.
//
// The records of the record framework come from the generated command map (map.gen.ts), the
// hand-declared boundary types from declared.ts; the listings below are the bodies' answers.

export type {
  BulkCompleteTarget,
  CaseDefinition,
  CaregiverProfessional,
  CompanyLink,
  CompanyMetadata,
  DepartmentNode,
  DossierEntry,
  EpisodeMetadata,
  EpisodeReference,
  HoursLimitation,
  MemoryProposal,
  OrganizationContact,
  OrganizationType,
  OtherLimitation,
  PersonMetadata,
  ReferralType,
  ReportMetadata,
  SessionDocPayload,
  Treater,
  WorkResumption,
  WorkResumptionDay,
} from './map.gen';
export type { JsonObject, JsonValue, Medication, SpecialtyDefinition } from './declared';

// ---- Persons -----------------------------------------------------------------------------

// One line of the person listings (get_all_persons_summary, get_professionals).
export interface PersonSummary {
  person_id: string;
  name: string;
  folder_name: string;
  professional_type: string | null;
  qualified_specialties: string[];
  can_supervise: boolean;
  big_registration: string | null;
  notes: string | null;
}

// ---- Memory --------------------------------------------------------------------------------

// An item of list_memory_proposals: the person folder, then the proposal's fields.
export interface MemoryProposalItem extends MemoryProposal {
  patient: string;
}

// ---- Organisations ---------------------------------------------------------------------------

// ---- Cases -----------------------------------------------------------------------------------

export interface CaseContextDocument {
  path: string;
  content: string;
}

// ---- Episodes and reports ----------------------------------------------------------------------

// A report without a status is released.
export type ReportStatus = 'generating' | 'failed' | 'ready_for_review';

// The front matter of a report as the page reads it from the report's text.
export interface ReportFrontmatter {
  type?: string;
  author_specialty?: string;
  author_name?: string;
  attachment?: string;
  status?: ReportStatus;
  error?: string;
  title?: string;
  appointment_datetime?: string;
  created_at?: number;
  hours_limitation?: HoursLimitation;
  work_resumption?: WorkResumption;
  limitations?: OtherLimitation[];
  work_capacity_parsed_at?: string;
}

// One unreleased report of get_in_progress_reports.
export interface InProgressReport {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  status: ReportStatus;
  error?: string | null;
  title?: string | null;
  report_type?: string | null;
  company?: string | null;
  arbodienst?: string | null;
  appointment_datetime?: string | null;
  created_at?: number | null;
  deadline_hours?: number | null;
  can_retry: boolean;
}

export interface AppointmentEntry {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  datetime: string;
  has_time: boolean;
  title?: string | null;
  report_type?: string | null;
}

// Where a report lives; the payload of report-generation-updated and the answer of
// start_background_report_generation.
export interface ReportLocation {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
}

export interface OrphanCleanupReport {
  recovered: number;
  redactedKeys: number;
  failedRedactions: number;
}

// ---- Vault index ---------------------------------------------------------------------------------

// An episode folder: its file names (newest first), or an object when it holds consultations
// or recordings.
export type VaultEpisodeEntry =
  | string[]
  | {
      consultations?: Record<string, string[]>;
      files?: string[];
      recordings?: string[];
    };

export interface VaultSpecialtyEntry {
  type: 'episodes';
  // Episode folder name → entry; loose files of the specialty folder under "Legacy".
  // In the persons index an episode's entry is the number of its items, without their names.
  episodes: Record<string, VaultEpisodeEntry | number>;
}

export interface VaultPersonEntry {
  is_private?: true;
  appointment_datetime?: string;
  cases: CaseDefinition[];
  companies: JsonValue[];
  searchText: string;
  specialties: Record<string, VaultSpecialtyEntry>;
}

// Person folder name → entry.
export type VaultIndex = Record<string, VaultPersonEntry>;

// ---- Specialties and consultations ---------------------------------------------------------------

export interface ConsultationNote {
  title: string;
  content: string;
  created: string;
  updated: string;
}

// ---- Tracking --------------------------------------------------------------------------------------

export interface TrackingEntry {
  id: string;
  date: string;
  time: string | null;
  kind: string;
  title: string;
  detail: string;
  reportPath: string | null;
  attachments: string[];
  data: JsonValue;
  createdAt: number;
  updatedAt: number;
}

export interface TrackingFile {
  entries: TrackingEntry[];
  medications: Medication[];
  medicationsConfirmedAt: string | null;
}

// ---- Time log ----------------------------------------------------------------------------------------

export type TimeScope = 'private' | 'company' | 'person';

export interface TimeEntry {
  id: string;
  date: string;
  minutes: number;
  scope: TimeScope;
  companyName: string | null;
  personName: string | null;
  note: string;
  createdAt: number;
}

// ---- To-dos --------------------------------------------------------------------------------------------

export interface OpenTodoItem {
  patientFolder: string;
  patientName: string;
  // The whole trimmed line: the item's identity when it is ticked later.
  line: string;
  text: string;
  date: string | null;
  isReferral: boolean;
}

// ---- Settings and library ------------------------------------------------------------------------------

// The settings and library documents travel as JSON texts: the page owns their shape, the back
// end stores the text as given. null from a load: no document stored yet.
export type SettingsDocumentText = string;
export type LibraryDocumentText = string;

// ---- Language models and the cloud account ----------------------------------------------------------------

export interface AnthropicModelInfo {
  id: string;
  display_name: string;
  created_at: string;
}

export interface CloudAccount {
  install_id: string;
  spend_display_eur: number;
  max_display_eur: number;
  balance_display_eur: number;
  currency: string;
  markup_multiplier: number;
  default_model: string;
  low_balance: boolean;
  out_of_credit: boolean;
}

export interface CloudCheckout {
  checkout_url: string;
  session_id: string;
}

export interface CloudPortal {
  portal_url: string;
}

// The cloud model profile's credential; null before registration.
export interface CloudCredential {
  apiKey: string;
  endpoint: string;
}

export interface HostedPrompt {
  prompt_id: string;
  model: string | null;
  environment: string | null;
  content: string;
  updated_at: string | null;
  variables: string[];
  body_only_variables: string[];
}

// Provider id → stored API key.
export type ProviderApiKeys = Record<string, string>;

// ---- Vault version and migration ---------------------------------------------------------------------------

export interface VaultVersion {
  version: number;
  description: string;
}

export interface MigrationReport {
  success: boolean;
  patients_migrated: number;
  companies_migrated: number;
  todos_migrated: number;
  message: string;
}

// ---- Audio and documents -----------------------------------------------------------------------------------

export interface TranscriptSegment {
  start: number | null;
  end: number | null;
  speaker: string | null;
  text: string;
}

export interface TranscriptionResult {
  text: string;
  segments: TranscriptSegment[];
}

export interface MeetingSplit {
  localPath: string;
  remotePath: string;
}

export interface SystemAudioStart {
  path: string;
  startedAtEpochMs: number;
}

export interface SystemAudioStop extends SystemAudioStart {
  // Loudest sample seen, or null when none could be measured.
  peak: number | null;
}

export interface SystemAudioSupport {
  supported: boolean;
  reason?: string;
}
