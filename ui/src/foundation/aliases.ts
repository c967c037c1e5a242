// Other names under which the views reach some of the foundation's helpers and constants.

import { specialtySystemPrompt } from './backgroundNotes';
import { DEFAULT_DEADLINE_HOURS } from './edition';
import { createDefaultFormData } from './formData';
import { withTemplateCategories } from './frontmatter';
import { EFFORT_LEVELS, MAX_TOKENS_RANGES, MODEL_CATALOG, characterBudgetFor, modelCapabilities } from './models';
import { RESERVED_PLACEHOLDERS } from './placeholders';
import { primaryDomainName } from './presets/domains';
import { DEFAULT_PROFILES } from './profiles';
import { restoreFormPseudonyms } from './pseudonyms';
import { SERVER_PROMPT_MODELS, saveActiveServerPrompt } from './serverPrompt';
import { stripThinking } from './thinking';
import { episodeDisplayName, pickDefaultEpisode, reportDisplayName } from './vaultNames';

export const combinedSystemPrompt = specialtySystemPrompt;
export const episodeLabel = episodeDisplayName;
export const formatEpisodeLabel = episodeDisplayName;
export const reportLabel = reportDisplayName;
export const formatReportFileLabel = reportDisplayName;
export const latestEpisodeOf = pickDefaultEpisode;
export const primarySpecialtyOf = primaryDomainName;
export const restoreNames = restoreFormPseudonyms;
export const storeActiveServerPrompt = saveActiveServerPrompt;
export const userKeyModels = SERVER_PROMPT_MODELS;
export const allowedServerModels = SERVER_PROMPT_MODELS;
export const anthropicModelInfo = modelCapabilities;
export const contextBudgetFor = characterBudgetFor;
export const defaultFormData = createDefaultFormData;
export const defaultProfiles = DEFAULT_PROFILES;
export const modelCatalog = MODEL_CATALOG;
export const normalizeTemplate = withTemplateCategories;
export const reservedPlaceholders = RESERVED_PLACEHOLDERS;
export const stripThinkingBlocks = stripThinking;
export const thinkingEffortLevels = EFFORT_LEVELS;
export const tokenLimits = MAX_TOKENS_RANGES;
export const defaultDeadlineHours = DEFAULT_DEADLINE_HOURS;
