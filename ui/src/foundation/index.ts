// The page's foundation: the command gate and privacy mode, prompt assembly, defaults and local
// storage, the built-in library, work-capacity extraction and the vault name helpers.

export * from './types';
export { cn } from './cn';
export * from './logger';
export * from './errors';
export * from './privacyMode';
export * from './pseudonyms';
export * from './guard';
export * from './edition';
export * from './formData';
export * from './models';
export * from './speech';
export * from './storageKeys';
export * from './storage';
export * from './profiles';
export * from './frontmatter';
export * from './placeholders';
export * from './hydrate';
export * from './serverPrompt';
export * from './backgroundNotes';
export * from './thinking';
export * from './provenance';
export * from './workCapacity';
export * from './vaultNames';
export * from './presets/fallbacks';
export * from './presets/dutchPrompts';
export * from './presets/dutchTemplates';
export * from './presets/dutchSnippets';
export * from './presets/dutchPipelines';
export * from './presets/domains';
export * from './presets/libraryPreset';
export * from './aliases';
