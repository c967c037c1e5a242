import type { StoredThinkingSplit, ThinkingSplit } from './types';

// Separating a model's reasoning ("<think>…</think>" or "<thinking>…</thinking>", any letter
// case) from its answer.

function blocks(): RegExp {
  return /<(think|thinking)>([\s\S]*?)<\/\1>/gi;
}

const OPENING_TAG = /<think(?:ing)?>/i;

export function stripThinking(output: string): string {
  return output.replace(blocks(), '').trim();
}

export function splitThinking(output: string): ThinkingSplit {
  const first = blocks().exec(output);
  return {
    thinking: first ? first[2].trim() : '',
    content: output.replace(blocks(), '').trim(),
  };
}

const THINKING_HEADING = '# Thinking';

// White space as String.prototype.trim sees it, other than the line break.
const isBlank = (ch: string) => ch !== '\n' && /\s/.test(ch);

// The end of the line that starts at `from` (the position of its "\n", or the text's end).
function lineEnd(text: string, from: number): number {
  const end = text.indexOf('\n', from);
  return end < 0 ? text.length : end;
}

// The start of the first line that is "# Thinking" with white space around it, or -1.
function thinkingLine(text: string): number {
  for (let at = text.indexOf(THINKING_HEADING); at >= 0; at = text.indexOf(THINKING_HEADING, at + 1)) {
    const start = text.lastIndexOf('\n', at - 1) + 1;
    const end = lineEnd(text, at);
    if (text.slice(start, end).trim() === THINKING_HEADING) return start;
  }
  return -1;
}

// Whether the line starting at `pos` is a heading of level 1 or 2 ("# " or "## ").
function endsThinking(text: string, pos: number): boolean {
  if (text[pos] !== '#') return false;
  const next = text[pos + 1] === '#' ? pos + 2 : pos + 1;
  return next < text.length && isBlank(text[next]);
}

// A stored report's reasoning: a reasoning block, or a "# Thinking" section up to the next
// heading of level 1 or 2. The text is read once, line by line from the section on, without
// splitting it into lines (a stored report may be megabytes long).
export function splitStoredThinking(report: string): StoredThinkingSplit {
  if (!report) return { thinking: '', body: '' };
  if (OPENING_TAG.test(report)) {
    const split = splitThinking(report);
    return { thinking: split.thinking, body: split.content };
  }
  const start = thinkingLine(report);
  if (start < 0) return { thinking: '', body: report };
  const bodyFrom = lineEnd(report, start) + 1;
  let end = report.length;
  for (let pos = bodyFrom; pos < report.length; pos = lineEnd(report, pos) + 1) {
    if (endsThinking(report, pos)) {
      end = pos;
      break;
    }
  }
  return {
    thinking: report.slice(Math.min(bodyFrom, report.length), end).trim(),
    body: (report.slice(0, start) + report.slice(end)).trim(),
  };
}
