import type { HoursLimitation, OtherLimitation, ReportStatus, Result, WorkResumption } from './map.gen';

// The records that cross the boundary between the page and the back end, in the JSON form
// the back end reads and writes them, as the generated command map (map.gen.ts) declares them
// from the back end's own declarations; the shapes the back end writes as JSON of its own come
// from declared.ts. Keys are exactly the back end's (most vault records use snake_case keys; a
// few listings use camelCase). A key the back end leaves out at times is optional; `| null`
// marks keys it writes as null when they have no value. `<Name>Input` is a record as the back
// end reads it, where only the required keys must be sent.
//
// Records the page sends back (person, company, memory proposal): an absent key and null both
// mean "none". The person, company, case and episode records also carry every other key they
// were stored with; those keys are not typed here, but they travel with the object: spread
// the record that was read (`{ ...read, name }`) when saving it, and nothing is lost.

export type {
  AnthropicModelInfo,
  AppointmentEntry,
  BulkCompleteTarget,
  CaseContextDocument,
  CaseDefinition,
  CaregiverProfessional,
  CloudCredential,
  CompanyLink,
  CompanyMetadata,
  ConsultationNote,
  DepartmentNode,
  DossierEntry,
  EpisodeMetadata,
  EpisodeReference,
  HostedPrompt,
  HoursLimitation,
  InProgressReport,
  Medication,
  MedicationInput,
  MeetingSplit,
  MemoryProposal,
  MemoryProposalInput,
  MemoryProposalItem,
  MigrationReport,
  OpenTodoItem,
  OrganizationContact,
  OrganizationType,
  OrphanCleanupReport,
  OtherLimitation,
  PersonMetadata,
  PersonMetadataInput,
  PersonSummary,
  ReferralType,
  ReportLocation,
  ReportMetadata,
  ReportStatus,
  SessionDocPayload,
  SpecialtyDefinition,
  SpecialtyDefinitionInput,
  StartedGeneration,
  SystemAudioStart,
  SystemAudioStop,
  SystemAudioSupport,
  TimeEntry,
  TimeScope,
  TrackingEntry,
  TrackingFile,
  TranscriptionResult,
  TranscriptSegment,
  Treater,
  WorkResumption,
  WorkResumptionDay,
  CaregiverProfessionalInput,
  CompanyLinkInput,
  CompanyMetadataInput,
  DepartmentNodeInput,
  HoursLimitationInput,
  OrganizationContactInput,
  OtherLimitationInput,
  TreaterInput,
  WorkResumptionDayInput,
  WorkResumptionInput,
  CheckoutResponse as CloudCheckout,
  DetectedVaultVersion as VaultVersion,
  MeResponse as CloudAccount,
  PortalResponse as CloudPortal,
} from './map.gen';
export type {
  JsonObject,
  JsonValue,
  VaultCase,
  VaultEpisodeEntry,
  VaultIndex,
  VaultPersonEntry,
  VaultSpecialtyEntry,
} from './declared';

// Provider id → stored API key.
export type ProviderApiKeys = Result<'get_provider_api_keys'>;

// The settings and library documents travel as JSON texts: the page owns their shape, the back
// end stores the text as given. null from a load: no document stored yet.
export type SettingsDocumentText = string;
export type LibraryDocumentText = string;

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
