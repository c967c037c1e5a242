// The provenance stamp of generated texts: the module, a hash of the exact prompts and a label of
// the model profile.

export const PROVENANCE_MODULE = 'core';

const WHITESPACE_RUN = /[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+/;

export function collapseWhitespace(text: string): string {
  return text
    .split(WHITESPACE_RUN)
    .filter((piece) => piece !== '')
    .join(' ');
}

// "sha256:" and the hexadecimal SHA-256 of the system prompt, a NUL character and the user
// prompt; null when the platform cannot hash.
export async function promptHash(systemPrompt: string, userPrompt: string): Promise<string | null> {
  try {
    const subtle = globalThis.crypto?.subtle;
    if (!subtle) return null;
    const bytes = new TextEncoder().encode(`${systemPrompt}\u0000${userPrompt}`);
    const digest = await subtle.digest('SHA-256', bytes);
    const hex = Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
    return `sha256:${hex}`;
  } catch {
    return null;
  }
}

export function modelProfileLabel(name: string | null | undefined, provider: string, model: string): string {
  const label = collapseWhitespace(name ?? '');
  const route = `${provider}/${model}`;
  return collapseWhitespace(label ? `${label} (${route})` : route);
}

// The model label of a stamp only while the text is still exactly what the model wrote.
export function stampProfileFor(
  stamp: { markdown: string; modelProfile: string } | null | undefined,
  text: string,
): string {
  return stamp && stamp.markdown === text ? stamp.modelProfile : '';
}
