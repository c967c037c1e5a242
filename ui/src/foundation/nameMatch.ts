// Whole-name matching: a name taken literally, not touching a letter or a number on either side,
// compared with Unicode case folding.

export function escapePattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
}

export function wholeNamePattern(name: string): RegExp {
  return new RegExp(`(?<![\\p{L}\\p{N}])${escapePattern(name)}(?![\\p{L}\\p{N}])`, 'giu');
}

export function containsWholeName(text: string, name: string): boolean {
  return wholeNamePattern(name).test(text);
}

// Replaces every whole-name occurrence; the replacement is inserted literally.
export function replaceWholeName(text: string, name: string, replacement: string): string {
  return text.replace(wholeNamePattern(name), () => replacement);
}

export function replaceLiteral(text: string, search: string, replacement: string): string {
  if (search === '') return text;
  return text.split(search).join(replacement);
}

export function charLength(text: string): number {
  return Array.from(text).length;
}
