import { buildBackgroundNotes, hydrateTemplate, type ConsultationFormData, type Snippet, type Template } from './index';

// The system and user prompts of a report, from form data that is already pseudonymised.

export interface PromptTemplate {
  name?: string;
  content: string;
}

export interface PromptSources {
  systemPrompt: string;
  template: PromptTemplate | null | undefined;
  snippets: readonly Snippet[];
  templates: readonly Template[];
}

export interface BuiltPrompts {
  systemPrompt: string;
  userPrompt: string;
}

export function buildSystemPrompt(sources: PromptSources, form: ConsultationFormData): string {
  const system = hydrateTemplate(sources.systemPrompt, sources.snippets, form, sources.templates);
  const notes = buildBackgroundNotes(form);
  return notes ? `${notes}\n\n${system}` : system;
}

export function buildPrompts(sources: PromptSources, form: ConsultationFormData): BuiltPrompts {
  const template = sources.template;
  return {
    systemPrompt: buildSystemPrompt(sources, form),
    userPrompt: hydrateTemplate(template?.content ?? '', sources.snippets, form, sources.templates, template?.name),
  };
}

export function hasTemplateContent(template: PromptTemplate | null | undefined): boolean {
  return (template?.content ?? '').trim() !== '';
}
