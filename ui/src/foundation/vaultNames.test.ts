import { describe, expect, it } from 'vitest';
import {
  episodeDisplayName,
  episodeStartDate,
  isClosedEpisodeName,
  normalizeForSearch,
  pickDefaultEpisode,
  reportDisplayName,
  sanitizeFileName,
} from './vaultNames';

describe('report and episode names', () => {
  it.each([
    ['202405081430 Consult.md', '2024-05-08 14:30 Consult'],
    ['202405081430\tTwee woorden.md', '2024-05-08 14:30 Twee woorden'],
    ['2024-05-08_09-15_intake.md', '2024-05-08 09:15 Intake'],
    ['2024-05-08_09-15-30_intake_extra.md', '2024-05-08 09:15-30 Intake'],
    ['notes.md', 'notes'],
    ['20240508143 Consult.md', '20240508143 Consult'],
  ])('report %j shows as %j', (file, shown) => {
    expect(reportDisplayName(file)).toBe(shown);
  });

  it.each([
    ['Preventief_2024-03-01', 'Preventief 2024-03-01', false],
    ['Preventief_2024-03-01_2024-06-30', 'Preventief 2024-03-01 — 2024-06-30', true],
    ['Episode_2024-03-01_2024-06-30', 'Episode 2024-03-01 — 2024-06-30', true],
    ['Episode_2024-03-01', 'Episode 2024-03-01', false],
    ['Episode_2024-3-01', 'Episode_2024-3-01', false],
    ['Attachments', 'Attachments', false],
  ])('episode %j shows as %j (closed: %s)', (name, shown, closed) => {
    expect(episodeDisplayName(name)).toBe(shown);
    expect(isClosedEpisodeName(name)).toBe(closed);
  });

  it('finds the start date after the first underscore', () => {
    expect(episodeStartDate('Episode_2024-03-01_2024-06-30')).toBe('2024-03-01');
    expect(episodeStartDate('Intake')).toBe('');
  });
});

const node = (...episodes: string[]) => ({
  type: 'episodes',
  episodes: Object.fromEntries(episodes.map((e) => [e, []])),
});

describe('the episode opened for a person', () => {
  it('prefers an open episode elsewhere over a closed one of the primary domain', () => {
    const entry = {
      specialties: {
        'Occupational Medicine': node('Episode_2025-01-01_2025-03-01'),
        Admin: node('Episode_2024-01-01'),
      },
    };
    expect(pickDefaultEpisode(entry, 'Occupational Medicine')).toEqual({
      specialty: 'Admin',
      episode: 'Episode_2024-01-01',
    });
  });

  it('takes the open episode of the primary domain with the latest start', () => {
    const entry = {
      specialties: {
        Lab: node('Episode_2026-01-01'),
        'Occupational Medicine': node('Episode_2023-01-01', 'Preventief_2025-05-05', 'Episode_2024-01-01'),
        Files: { type: 'files' },
      },
    };
    expect(pickDefaultEpisode(entry, 'Occupational Medicine')).toEqual({
      specialty: 'Occupational Medicine',
      episode: 'Preventief_2025-05-05',
    });
  });

  it('sorts an episode without a date last and gives nothing without episodes', () => {
    expect(pickDefaultEpisode({ specialties: { A: node('Oud', 'Episode_2020-01-01') } }, 'X')).toEqual({
      specialty: 'A',
      episode: 'Episode_2020-01-01',
    });
    expect(pickDefaultEpisode({ specialties: { A: node() } }, 'A')).toBeNull();
    expect(pickDefaultEpisode(null, 'A')).toBeNull();
  });
});

describe('file names and search text', () => {
  it('replaces the characters a file name may not hold', () => {
    expect(sanitizeFileName(' a<b>c:d"e/f\\g|h?i*j ')).toBe('a_b_c_d_e_f_g_h_i_j');
  });

  it('makes names that differ in case, accents and spaces equal', () => {
    expect(normalizeForSearch('  Élodie   van  DÜREN ')).toBe('elodie van duren');
    expect(normalizeForSearch('elodie\tvan\nduren')).toBe(normalizeForSearch('ÉLODIE VAN DUREN'));
  });
});
