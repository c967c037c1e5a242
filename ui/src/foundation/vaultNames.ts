import type { DefaultEpisodeChoice, VaultIndexPersonLike } from './types';

// Readable forms of the vault's folder and file names, the episode to open for a person, safe
// file names and accent-free search text.

const DATE = '\\d{4}-\\d{2}-\\d{2}';
const EPISODE_PREFIXES = ['Episode', 'Preventief'] as const;
const CLOSED_EPISODE = new RegExp(`^(?:Episode|Preventief)_${DATE}_${DATE}$`);
const TWO_DATES = new RegExp(`^(${DATE})_(${DATE})$`);
const ONE_DATE = new RegExp(`^(${DATE})$`);
const STAMPED_REPORT = /^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})\s+([\s\S]+)$/;

export function reportDisplayName(fileName: string): string {
  const name = fileName.endsWith('.md') ? fileName.slice(0, -3) : fileName;
  const stamped = STAMPED_REPORT.exec(name);
  if (stamped) {
    const [, year, month, day, hours, minutes, title] = stamped;
    return `${year}-${month}-${day} ${hours}:${minutes} ${title}`;
  }
  const parts = name.split('_');
  if (parts.length >= 3) {
    const kind = parts[2];
    return `${parts[0]} ${parts[1].replace('-', ':')} ${kind.charAt(0).toUpperCase()}${kind.slice(1)}`;
  }
  return name;
}

export function episodeDisplayName(name: string): string {
  for (const prefix of EPISODE_PREFIXES) {
    if (!name.startsWith(`${prefix}_`)) continue;
    const rest = name.slice(prefix.length + 1);
    const two = TWO_DATES.exec(rest);
    if (two) return `${prefix} ${two[1]} — ${two[2]}`;
    const one = ONE_DATE.exec(rest);
    if (one) return `${prefix} ${one[1]}`;
  }
  return name;
}

export function isClosedEpisodeName(name: string): boolean {
  return CLOSED_EPISODE.test(name);
}

export function episodeStartDate(name: string): string {
  const match = new RegExp(`_(${DATE})`).exec(name);
  return match ? match[1] : '';
}

// Open before closed, the primary domain first, then the latest start date.
export function pickDefaultEpisode(
  entry: VaultIndexPersonLike | null | undefined,
  primaryDomain: string,
): DefaultEpisodeChoice | null {
  if (!entry) return null;
  const candidates: Array<{ specialty: string; episode: string; start: string; rank: number; order: number }> = [];
  for (const [specialty, node] of Object.entries(entry.specialties ?? {})) {
    if (!node || node.type !== 'episodes') continue;
    for (const episode of Object.keys(node.episodes ?? {})) {
      const rank = (isClosedEpisodeName(episode) ? 2 : 0) + (specialty === primaryDomain ? -1 : 0);
      candidates.push({ specialty, episode, start: episodeStartDate(episode), rank, order: candidates.length });
    }
  }
  if (candidates.length === 0) return null;
  candidates.sort((a, b) => {
    if (a.rank !== b.rank) return a.rank - b.rank;
    if (a.start !== b.start) {
      if (a.start === '') return 1;
      if (b.start === '') return -1;
      return a.start < b.start ? 1 : -1;
    }
    return a.order - b.order;
  });
  return { specialty: candidates[0].specialty, episode: candidates[0].episode };
}

export function sanitizeFileName(text: string): string {
  return text.replace(/[<>:"/\\|?*]/g, '_').trim();
}

export function normalizeForSearch(text: string): string {
  return text
    .toLowerCase()
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}
