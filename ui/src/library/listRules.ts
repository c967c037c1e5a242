// Sorting and searching of the library lists.

export function sortByName<T extends { name: string }>(items: readonly T[]): T[] {
  return [...items].sort((a, b) => a.name.localeCompare(b.name));
}

// The search text as compared: trimmed and lower-cased; blank means "show everything".
export function searchNeedle(text: string): string {
  return text.trim().toLowerCase();
}

export function matchesAny(needle: string, ...fields: ReadonlyArray<string | undefined>): boolean {
  if (!needle) return true;
  return fields.some((f) => (f ?? '').toLowerCase().includes(needle));
}

// "1 template, 2 snippets" / "Not used".
export function categoryUsage(templates: number, snippets: number): string {
  if (templates === 0 && snippets === 0) return 'Not used';
  return `${templates} template${templates === 1 ? '' : 's'}, ${snippets} snippet${snippets === 1 ? '' : 's'}`;
}

// "Unknown placeholder: {{a}}" / "Unknown placeholders: {{a}}, {{b}}".
export function unknownPlaceholderWarning(names: readonly string[]): string | null {
  if (names.length === 0) return null;
  return `Unknown placeholder${names.length > 1 ? 's' : ''}: ${names.map((n) => `{{${n}}}`).join(', ')}`;
}
