import { autocompletion } from '@codemirror/autocomplete';
import type { Extension } from '@codemirror/state';
import { placeholderCompletions } from '../foundation/placeholders';
import type { Snippet, Template } from '../foundation/types';

// The {{…}} completions of the library's Markdown editors.
export function placeholderExtensions(
  snippets: ReadonlyArray<Pick<Snippet, 'name'>>,
  templates: ReadonlyArray<Pick<Template, 'name'>>,
): Extension[] {
  return [autocompletion({ override: [placeholderCompletions(snippets, templates)] })];
}
