// Markdown sections by heading, and the placeholders of a pipeline step's prompts.

const HEADING = /^(#{1,6})\s+(.*)$/;

interface Heading {
  level: number;
  title: string;
}

function headingOf(line: string): Heading | undefined {
  const m = HEADING.exec(line);
  if (!m || m[2].trim() === '') return undefined;
  return { level: m[1].length, title: m[2].trim().toLowerCase() };
}

interface SectionBounds {
  lines: string[];
  heading: number; // index of the heading line
  end: number; // index of the first line after the section
}

function findSection(markdown: string, heading: string): SectionBounds | undefined {
  if (!markdown || !heading) return undefined;
  const wanted = heading.trim().toLowerCase();
  const lines = markdown.split('\n');
  for (let i = 0; i < lines.length; i++) {
    const h = headingOf(lines[i]);
    if (!h || h.title !== wanted) continue;
    let end = lines.length;
    for (let j = i + 1; j < lines.length; j++) {
      const next = headingOf(lines[j]);
      if (next && next.level <= h.level) {
        end = j;
        break;
      }
    }
    return { lines, heading: i, end };
  }
  return undefined;
}

// The text under the first heading with that title (compared trimmed and in lower case), up to
// the next heading of the same or a higher level; undefined when the heading does not occur.
export function extractMarkdownSection(markdown: string, heading: string): string | undefined {
  const s = findSection(markdown, heading);
  if (!s) return undefined;
  return s.lines
    .slice(s.heading + 1, s.end)
    .join('\n')
    .trim();
}

// The Markdown with the body of that section replaced by the new text; unchanged when the
// heading does not occur.
export function replaceMarkdownSection(markdown: string, heading: string, text: string): string {
  const s = findSection(markdown, heading);
  if (!s) return markdown;
  return [...s.lines.slice(0, s.heading + 1), text, ...s.lines.slice(s.end)].join('\n');
}

export interface StepContext {
  input: string;
  original: string;
  systemPrompt: string;
  userPrompt: string;
}

const STEP_PLACEHOLDER = /\{\{\s*(?:section\s*:([^}]*)|(input|original|systemprompt|userprompt))\s*\}\}/gi;

// Fills a step prompt's {{section:Name}}, {{input}}, {{original}}, {{systemPrompt}} and
// {{userPrompt}} in one pass, so inserted text is never filled again. A section is read from the
// step's input; when the input lacks that heading it is read from the original text.
export function fillStepPlaceholders(prompt: string, context: StepContext): string {
  if (!prompt) return '';
  return prompt.replace(STEP_PLACEHOLDER, (_m, section: string | undefined, name: string | undefined) => {
    if (section !== undefined) {
      const title = section.trim();
      return (
        extractMarkdownSection(context.input, title) ??
        extractMarkdownSection(context.original, title) ??
        `[Section "${title}" not found]`
      );
    }
    switch ((name ?? '').toLowerCase()) {
      case 'input':
        return context.input;
      case 'original':
        return context.original;
      case 'systemprompt':
        return context.systemPrompt;
      default:
        return context.userPrompt;
    }
  });
}
