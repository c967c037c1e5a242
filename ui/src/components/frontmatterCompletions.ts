import { autocompletion, type CompletionContext, type CompletionResult } from '@codemirror/autocomplete';
import type { Extension } from '@codemirror/state';

// Offers the known values of a key while its value is typed in the front matter.
export function frontmatterCompletions(valueCompletions: Readonly<Record<string, readonly string[]>>): Extension {
  const source = (ctx: CompletionContext): CompletionResult | null => {
    const line = ctx.state.doc.lineAt(ctx.pos);
    // Only inside the front matter: after the opening "---" and before the closing one.
    if (line.number === 1 || ctx.state.doc.line(1).text.trim() !== '---') return null;
    for (let n = 2; n < line.number; n++) if (ctx.state.doc.line(n).text.trim() === '---') return null;
    const m = /^([^:\s][^:]*):[ \t]?/.exec(line.text);
    if (!m) return null;
    const valueStart = line.from + m[0].length;
    if (ctx.pos < valueStart) return null;
    const options = valueCompletions[m[1].trim()];
    if (!options || options.length === 0) return null;
    const typed = ctx.state.sliceDoc(valueStart, ctx.pos);
    if (typed === '' && !ctx.explicit) return null;
    return {
      from: valueStart,
      to: line.to,
      options: options.map((label) => ({ label, type: 'text' })),
      filter: true,
    };
  };
  return autocompletion({ override: [source], activateOnTyping: true });
}
