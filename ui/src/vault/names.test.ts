import { describe, expect, it } from 'vitest';
import { correspondenceTitle } from './editors/AddCorrespondenceDialog';
import {
  dateOfBirthFromFolder,
  episodeReferenceLabel,
  episodeSelection,
  personFolderDisplayName,
  renamedEpisodeForFirstSickDay,
  sameCompanyName,
} from './names';

describe('the episode name after a new first sick day', () => {
  const cases: [string, string, string][] = [
    ['Episode_2026-01-05', '2026-01-10', 'Episode_2026-01-10'],
    ['Episode_2025-01-01_2025-03-01', '2024-12-20', 'Episode_2024-12-20_2025-03-01'],
    ['Preventief_2026-01-05', '2026-01-10', 'Preventief_2026-01-05'],
    ['Episode', '2026-01-10', 'Episode'],
    ['Intake', '2026-01-10', 'Intake'],
  ];
  it.each(cases)('%s with %s becomes %s', (name, day, expected) =>
    expect(renamedEpisodeForFirstSickDay(name, day)).toBe(expected),
  );
});

describe('name helpers', () => {
  it('read person folders, references, company names and letter titles', () => {
    expect(personFolderDisplayName('Anna de Vries (1980-05-01)')).toBe('Anna de Vries');
    expect(dateOfBirthFromFolder('Anna de Vries (1980-05-01)')).toBe('1980-05-01');
    expect(dateOfBirthFromFolder('Private 2026-03-01 0930')).toBe('');
    expect(episodeReferenceLabel('Preventief_2026-01-01')).toBe('Preventive 2026-01-01');
    expect(episodeReferenceLabel('Episode_2026-01-01')).toBe('Episode 2026-01-01');
    expect(episodeSelection('Preventief_2026-01-01')).toEqual([true, '2026-01-01']);
    expect(episodeSelection('Episode_2025-01-01_2025-03-01')).toEqual([false, '2025-01-01_2025-03-01']);
    expect(episodeSelection('Intake')).toEqual([false, 'Intake']);
    expect(sameCompanyName('  Acme   BV ', 'acme bv')).toBe(true);
    expect(correspondenceTitle('Psychology', ' Dr. Smit ')).toBe('Clinical correspondence — Psychology (Dr. Smit)');
    expect(correspondenceTitle('Psychology', '')).toBe('Clinical correspondence — Psychology');
  });
});
