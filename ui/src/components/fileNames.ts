// Small helpers over file names and paths.

// The last component of a path, split at "/" or "\" (the whole path when that part is empty).
export function fileBaseName(path: string): string {
  const parts = path.split(/[\\/]/);
  const last = parts[parts.length - 1];
  return last === '' ? path : last;
}

// The name of an imported document: the file name without its extension, runs of "_" and "-" as
// spaces, spaces collapsed; "Imported document" when nothing is left.
export function importedDocumentTitle(file: string): string {
  const name = fileBaseName(file);
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const title = stem.replace(/[_-]+/g, ' ').replace(/\s+/g, ' ').trim();
  return title === '' ? 'Imported document' : title;
}

export function isMarkdownFile(name: string): boolean {
  return name.toLowerCase().endsWith('.md');
}

// The date of a session folder ("Consultation_2026-03-02" gives "2026-03-02").
export function consultationDate(folder: string): string {
  return folder.startsWith('Consultation_') ? folder.slice('Consultation_'.length) : folder;
}
