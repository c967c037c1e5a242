// The shared shapes of the page: settings, library items, the consultation form and the
// values that travel between the prompt builders, the command gate and the views.

import type { SpecialtyDefinitionInput } from '../commands/map.gen';

// ---- Privacy and the command gate ------------------------------------------------------------

export type PrivacyMode = 'protected' | 'open';

// Names that must not leave the computer with a call (the person's and the company's name).
export interface PrivacyGuard {
  mustNotContain: ReadonlyArray<string | null | undefined>;
}

// One replaced name: `real` as matched (trimmed) and the pseudonym put in its place.
export interface PseudonymEntry {
  real: string;
  pseudonym: string;
}

export type PseudonymMap = PseudonymEntry[];

export interface PseudonymizeResult {
  text: string;
  map: PseudonymMap;
}

// Answers whether a text may be sent although it still holds the listed names.
export type ConsentHandler = (names: string[]) => Promise<boolean>;

// The cloud account's credit checks, registered by the application root.
export interface CreditGuard {
  // True when a call may be made; when out of credit it opens the out-of-credit dialog itself.
  ensureCredit: () => boolean;
  // Refreshes the account balance after a cloud call.
  afterCall: () => void | Promise<void>;
  // Opens the out-of-credit dialog.
  onOutOfCredit: () => void;
}

// ---- Providers, profiles and settings ---------------------------------------------------------

export type ProviderId = 'anthropic' | 'groq' | 'ollama' | 'mavrel-cloud';

export type EffortLevel = 'low' | 'medium' | 'high' | 'max';

export type ThinkingMode = 'adaptive' | 'off';

export interface ModelProfile {
  id: string;
  name: string;
  // One of the ProviderId values; kept as text because stored settings may hold others.
  provider: string;
  model: string;
  maxTokens: number;
  temperature: number;
  thinking?: ThinkingMode | string;
  effort?: EffortLevel | string;
  extendedContext?: boolean;
  promptId?: string;
}

// `apiKey` holds the server address for "ollama"; `endpoint` is used by "mavrel-cloud".
export interface ProviderCredential {
  apiKey: string;
  endpoint?: string;
}

export interface LlmSettings {
  activeProfileId: string;
  credentials: Record<string, ProviderCredential>;
  profiles: ModelProfile[];
}

export interface ModelInfo {
  id: string;
  name: string;
  maxTokens: number;
  contextWindow: number;
}

export interface ModelCapabilities {
  maxTokens: number;
  contextWindow: number;
  supportsThinking: boolean;
  supports1M: boolean;
}

export interface TokenRange {
  min: number;
  max: number;
  step: number;
}

export interface EditionConfig {
  llm: {
    visibleProviders: ProviderId[];
    defaultActiveProfileId: string;
  };
  vault: {
    sidebarOpenByDefault: boolean;
  };
  features: {
    sickLeaveTracking: boolean;
    professionalRegistration: boolean;
  };
}

// ---- Library items ----------------------------------------------------------------------------

export interface Snippet {
  id: string;
  name: string;
  content: string;
  categories: string[];
  starred?: boolean;
  sessionDocument?: boolean;
  sessionDocumentType?: string;
  sessionDocumentLabel?: string;
}

export type FrontmatterValue = string | string[];
export type TemplateFrontmatter = Record<string, FrontmatterValue>;

export interface Template {
  id: string;
  name: string;
  content: string;
  categories: string[];
  starred?: boolean;
  // Parsed from `content`; derived, not edited.
  frontmatter?: TemplateFrontmatter;
}

export type InputTemplateField = 'patient_details' | 'doctor_input';

export interface InputTemplate {
  id: string;
  name: string;
  content: string;
  field: InputTemplateField | string;
  isDefault: boolean;
}

export interface PipelineStep {
  id: string;
  name: string;
  type: 'llm' | string;
  systemPrompt: string;
  userPromptTemplate: string;
  extractSection?: string;
  stopIf?: string;
  modelProfileId?: string;
}

export interface Pipeline {
  id: string;
  name: string;
  description: string;
  categories: string[];
  steps: PipelineStep[];
  starred?: boolean;
}

// One domain (specialty) of a vault as the vault's list stores it, always with an icon; other keys
// it was stored with travel along.
export interface SpecialtyDefinition extends SpecialtyDefinitionInput {
  icon: string;
  starred?: boolean;
  [key: string]: unknown;
}

export interface LibraryPreset {
  version?: string;
  systemPrompt?: string;
  dossierQaPrompt?: string;
  summarySystemPrompt?: string;
  summaryUserPrompt?: string;
  templates?: Template[];
  snippets?: Snippet[];
  pipelines?: Pipeline[];
  inputTemplates?: InputTemplate[];
  specialties?: SpecialtyDefinition[];
  categories?: string[];
  professionTypes?: string[];
  categoryDescriptions?: Record<string, string>;
}

// ---- The consultation form --------------------------------------------------------------------

export interface ConsultationFormData {
  date: string;
  nameCompanyDoctor: string;
  supervisor: string;
  first_name: string;
  prefix: string;
  last_name: string;
  patient_name: string;
  date_of_birth: string;
  company_name: string;
  department_name: string;
  first_sick_day_date: string;
  patient_details: string;
  patient_data: string;
  work: string;
  patient_history: string;
  doctor_input: string;
  opmerking: string;
  opmerking_arts: string;
  transcription: string;
  case_details: string;
  Language: string;
  is_preventative: boolean;
  appointment_datetime: string;
  sex: string;
  age: string;
  is_private: boolean;
  // Filled by the consultation form when the user includes them.
  patient_memory?: string;
  company_notes?: string;
  person_notes?: string;
  arbodienst_notes?: string;
  doctor_notes?: string;
  supervisor_notes?: string;
}

// The neutral placeholder names that take the values of legacy fields.
export type FieldAliasName =
  | 'person_name'
  | 'person_data'
  | 'person_history'
  | 'person_details'
  | 'professional_input'
  | 'professional_name'
  | 'professional_notes';

export type ExpandedFormData = ConsultationFormData & Partial<Record<FieldAliasName, string>>;

// ---- Prompt assembly --------------------------------------------------------------------------

// A prompt kept on the cloud service, chosen for generation.
export interface ActiveServerPrompt {
  promptId: string;
  model: string | null;
  variables: string[];
  bodyOnlyVariables: string[];
}

export interface ServerPromptVariables {
  variables: Record<string, string>;
  unmapped: string[];
}

// The provenance of one generated text.
export interface GenerationStamp {
  module: string;
  promptHash: string;
  modelProfile: string;
}

export interface ThinkingSplit {
  thinking: string;
  content: string;
}

export interface StoredThinkingSplit {
  thinking: string;
  body: string;
}

export interface ParsedTemplateFrontmatter {
  frontmatter: TemplateFrontmatter | null;
  body: string;
}

// ---- Work capacity ----------------------------------------------------------------------------

export interface HoursLimitation {
  applies: true;
  hours_per_day?: number;
  hours_per_week?: number;
  reason?: string;
}

export interface WorkResumptionDay {
  day: string;
  hours: number;
  note?: string;
}

export interface WorkResumption {
  schedule: WorkResumptionDay[];
  full_day_hours?: number;
  reason?: string;
}

export interface OtherLimitation {
  description: string;
  reason?: string;
}

export interface WorkCapacityFacts {
  hours_limitation?: HoursLimitation;
  work_resumption?: WorkResumption;
  limitations?: OtherLimitation[];
}

// ---- Vault names ------------------------------------------------------------------------------

export interface DefaultEpisodeChoice {
  specialty: string;
  episode: string;
}

// The part of a person's vault-index entry the episode choice reads.
export interface VaultIndexPersonLike {
  specialties?: Record<string, { type?: string; episodes?: Record<string, unknown> | null } | null | undefined>;
}
