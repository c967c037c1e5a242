// The tabs of the library manager, in display order.
export const libraryTabs = [
  { id: 'snippets', label: 'Snippets' },
  { id: 'templates', label: 'Templates' },
  { id: 'pipelines', label: 'Pipelines' },
  { id: 'inputTemplates', label: 'Input Templates' },
  { id: 'categories', label: 'Categories' },
  { id: 'professionTypes', label: 'Profession types' },
  { id: 'specialties', label: 'Domains' },
  { id: 'systemPrompt', label: 'System Prompt' },
  { id: 'dossierQaPrompt', label: 'Dossier Q&A' },
  { id: 'summarySystemPrompt', label: 'Summary System' },
  { id: 'summaryUserPrompt', label: 'Summary Prompt' },
  { id: 'hostedPrompts', label: 'Server Prompts' },
] as const;

export type LibraryTabId = (typeof libraryTabs)[number]['id'];
