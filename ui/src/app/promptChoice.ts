import { templateBody } from '../foundation/frontmatter';
import { isServerPromptModel, mapServerPromptVariables, SERVER_PROMPT_MODELS } from '../foundation/serverPrompt';
import type { ActiveServerPrompt, ConsultationFormData, Snippet, Template } from '../foundation/types';
import type { ComposerBlock, PromptMode } from './types';

export const NO_BLOCKS_MESSAGE = 'No blocks added. Add at least one block to compose your prompt.';
export const NO_TEMPLATE_MESSAGE = 'No template found. Please create a template in the Library.';

// The prompt composed of blocks: each block's template body or snippet content in order, blocks
// whose source no longer exists left out, joined by a blank line.
export function composedTemplate(blocks: ComposerBlock[], templates: Template[], snippets: Snippet[]): Template {
  const parts: string[] = [];
  for (const block of blocks) {
    if (block.sourceType === 'template') {
      const t = templates.find((x) => x.id === block.sourceId);
      if (t) parts.push(templateBody(t.content));
    } else {
      const s = snippets.find((x) => x.id === block.sourceId);
      if (s) parts.push(s.content);
    }
  }
  return { id: 'composed', name: 'Composed prompt', categories: [], content: parts.join('\n\n') };
}

// The selected library template, else the first, with its front matter removed.
export function selectedTemplate(templates: Template[], selectedTemplateId: string): Template | null {
  const t = templates.find((x) => x.id === selectedTemplateId) ?? templates[0];
  return t ? { ...t, content: templateBody(t.content) } : null;
}

export type TemplateChoice = { template: Template } | { error: string };

// The user template of a request, or the reason there is none.
export function chooseTemplate(
  mode: PromptMode,
  blocks: ComposerBlock[],
  templates: Template[],
  snippets: Snippet[],
  selectedTemplateId: string,
): TemplateChoice {
  if (mode === 'composer') {
    return blocks.length === 0
      ? { error: NO_BLOCKS_MESSAGE }
      : { template: composedTemplate(blocks, templates, snippets) };
  }
  const t = selectedTemplate(templates, selectedTemplateId);
  return t ? { template: t } : { error: NO_TEMPLATE_MESSAGE };
}

// The text in which session documents are looked for.
export function detectionContent(
  mode: PromptMode,
  blocks: ComposerBlock[],
  templates: Template[],
  snippets: Snippet[],
  selectedTemplateId: string,
): string {
  if (mode === 'composer') {
    const parts: string[] = [];
    for (const block of blocks) {
      if (block.sourceType === 'template') {
        const t = templates.find((x) => x.id === block.sourceId);
        if (t) parts.push(templateBody(t.content));
      } else {
        const s = snippets.find((x) => x.id === block.sourceId);
        if (s) parts.push(`{{${s.name}}}`);
      }
    }
    return parts.filter((p) => p !== '').join('\n\n');
  }
  return selectedTemplate(templates, selectedTemplateId)?.content ?? '';
}

// What may go wrong with the chosen server prompt, in the order the form lists it.
export function serverPromptWarnings(
  prompt: ActiveServerPrompt | null,
  provider: string,
  form: ConsultationFormData,
): string[] {
  if (!prompt) return [];
  const warnings: string[] = [];
  if (provider !== 'mavrel-cloud') {
    warnings.push(
      `Server prompts run via a Mavrel Cloud profile — the active profile uses "${provider}", so Generate will use the local template instead. Switch profiles to use this prompt.`,
    );
  }
  if (!prompt.model || !isServerPromptModel(prompt.model)) {
    warnings.push(
      prompt.model
        ? `Model "${prompt.model}" is not enabled on user keys (allowed: ${SERVER_PROMPT_MODELS.join(', ')}) — the server may reject the call.`
        : 'This prompt declares no model in its frontmatter — the server may reject the call.',
    );
  }
  const { unmapped } = mapServerPromptVariables(prompt, form);
  if (unmapped.length > 0) warnings.push(`Variables the form can't supply (sent empty): ${unmapped.join(', ')}.`);
  if (prompt.bodyOnlyVariables.length > 0) {
    warnings.push(
      `Prompt body uses variables missing from its declared schema: ${prompt.bodyOnlyVariables.join(', ')} (they are still sent).`,
    );
  }
  return warnings;
}
