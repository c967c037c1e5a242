// The names of the page's local-storage keys; every one starts with "mv_".

export const storageKeys = {
  LLM_SETTINGS: 'mv_llm_settings',
  VAULT_PATH: 'mv_vault_path',
  TRANSCRIPTION_PROVIDER: 'mv_transcription_provider',
  TRANSCRIPTION_MODEL: 'mv_transcription_model',
  MAX_FILE_SIZE: 'mv_max_file_size',
  USE_CASE_MEMORY: 'mv_use_case_memory',
  LAST_DOCTOR: 'mv_last_doctor',
  LAST_SUPERVISOR: 'mv_last_supervisor',
  SHOW_VAULT: 'mv_show_vault',
  // The vault path of the last fresh read of a vault's persons and their number.
  VAULT_LAST_READ: 'mv_vault_last_read',
  SYSTEM_PROMPT: 'mv_system_prompt',
  DOSSIER_QA_PROMPT: 'mv_dossier_qa_prompt',
  SUMMARY_SYSTEM_PROMPT: 'mv_summary_system_prompt',
  SUMMARY_USER_PROMPT: 'mv_summary_user_prompt',
  SNIPPETS: 'mv_snippets',
  TEMPLATES: 'mv_templates',
  SELECTED_TEMPLATE: 'mv_selected_template',
  CATEGORIES: 'mv_categories',
  PROFESSION_TYPES: 'mv_profession_types',
  SPECIALTIES: 'mv_specialties',
  INPUT_TEMPLATES: 'mv_input_templates',
  PIPELINES: 'mv_pipelines',
  // Not used; kept so that no other value takes the name.
  TRANSCRIPTION_API_KEY: 'mv_transcription_api_key',
  // Legacy flat settings, read once by the migration and never written.
  PROVIDER: 'mv_provider',
  MODEL: 'mv_model',
  MAX_TOKENS: 'mv_max_tokens',
  TEMPERATURE: 'mv_temperature',
  API_KEY: 'mv_api_key',
} as const;

export type StorageKeyName = keyof typeof storageKeys;

// The keys that have no entry in `storageKeys`.
export const CATEGORY_DESCRIPTIONS_KEY = 'mv_category_descriptions';
export const SELECTED_PIPELINE_KEY = 'mv_selected_pipeline';
export const PROMPT_MODE_KEY = 'mv_prompt_mode';
export const COMPOSER_BLOCKS_KEY = 'mv_composer_blocks';
export const ACTIVE_SERVER_PROMPT_KEY = 'mv_active_server_prompt';
// Legacy: a JSON map from provider id to API key; never written.
export const API_KEYS_KEY = 'mv_api_keys';
