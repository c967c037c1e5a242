// Name helpers of the vault browser and the editors.

// A person's name as the sidebar shows it: the folder name up to its first " (".
export function personFolderDisplayName(folder: string): string {
  const i = folder.indexOf(' (');
  return i >= 0 ? folder.slice(0, i) : folder;
}

// The date of birth in parentheses at the end of a person folder name, or "".
export function dateOfBirthFromFolder(folder: string): string {
  const m = /\((\d{4}-\d{2}-\d{2})\)\s*$/.exec(folder);
  return m ? m[1] : '';
}

export function personDisplayName(p: {
  first_name?: string | null;
  prefix?: string | null;
  last_name?: string | null;
}): string {
  return [p.first_name, p.prefix, p.last_name]
    .map((s) => (s ?? '').trim())
    .filter((s) => s.length > 0)
    .join(' ');
}

function normalizeCompanyName(name: string): string {
  return name.trim().replace(/\s+/g, ' ').toLowerCase();
}

export function sameCompanyName(a: string, b: string): boolean {
  return normalizeCompanyName(a) === normalizeCompanyName(b);
}

// An episode name after its first sick day changed: "Episode_<day>" with any further parts
// (such as a closing date) kept; other names stay as they are.
export function renamedEpisodeForFirstSickDay(episode: string, firstDay: string): string {
  const parts = episode.split('_');
  if (parts[0] !== 'Episode' || parts.length < 2) return episode;
  const rest = parts.slice(2);
  return rest.length > 0 ? `Episode_${firstDay}_${rest.join('_')}` : `Episode_${firstDay}`;
}

// What selecting an episode hands on: whether it is a preventive one, and its name without the
// "Episode_" or "Preventief_" prefix.
export function episodeSelection(episode: string): [preventative: boolean, name: string] {
  if (episode.startsWith('Preventief_')) return [true, episode.slice('Preventief_'.length)];
  if (episode.startsWith('Episode_')) return [false, episode.slice('Episode_'.length)];
  return [false, episode];
}

export function episodeReferenceLabel(episode: string): string {
  if (episode.startsWith('Episode_')) return `Episode ${episode.slice('Episode_'.length)}`;
  if (episode.startsWith('Preventief_')) return `Preventive ${episode.slice('Preventief_'.length)}`;
  return episode;
}

// A consultation folder's label: "Consultation_" reads "Session ".
export function consultationLabel(folder: string): string {
  return folder.replace('Consultation_', 'Session ');
}

export function plural(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}
