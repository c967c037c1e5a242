// The options a combobox lists for the typed text: those containing it (ignoring case), the
// exact match first, then those starting with it, then the rest, each part by name.
export function orderComboboxOptions(options: readonly string[], text: string): string[] {
  const q = text.trim().toLocaleLowerCase();
  const byName = (a: string, b: string) => a.localeCompare(b, undefined, { sensitivity: 'base' });
  const unique = [...new Set(options)];
  if (q === '') return unique.sort(byName);
  const rank = (o: string) => {
    const l = o.toLocaleLowerCase();
    if (l === q) return 0;
    if (l.startsWith(q)) return 1;
    return 2;
  };
  return unique.filter((o) => o.toLocaleLowerCase().includes(q)).sort((a, b) => rank(a) - rank(b) || byName(a, b));
}
