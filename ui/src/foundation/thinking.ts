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

const THINKING_END = /^#{1,2}\s/;

// A stored report's reasoning: a reasoning block, or a "# Thinking" section up to the next
// heading of level 1 or 2.
export function splitStoredThinking(report: string): StoredThinkingSplit {
  if (!report) return { thinking: '', body: '' };
  if (OPENING_TAG.test(report)) {
    const split = splitThinking(report);
    return { thinking: split.thinking, body: split.content };
  }
  const lines = report.split('\n');
  const start = lines.findIndex((line) => line.trim() === '# Thinking');
  if (start < 0) return { thinking: '', body: report };
  let end = lines.length;
  for (let i = start + 1; i < lines.length; i += 1) {
    if (THINKING_END.test(lines[i])) {
      end = i;
      break;
    }
  }
  return {
    thinking: lines.slice(start + 1, end).join('\n').trim(),
    body: [...lines.slice(0, start), ...lines.slice(end)].join('\n').trim(),
  };
}
