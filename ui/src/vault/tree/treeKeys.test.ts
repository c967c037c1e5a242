import { describe, expect, it } from 'vitest';
import { caseKey, episodeKey } from './treeKeys';

describe('sidebar node keys', () => {
  it('never collide across names holding the separator of the visible form', () => {
    const keys = [
      episodeKey('A_B', 'C', 'E'),
      episodeKey('A', 'B_C', 'E'),
      episodeKey('A', 'case', 'x'),
      caseKey('A', 'x'),
      caseKey('A_case', 'x'),
      'A',
    ];
    expect(new Set(keys).size).toBe(keys.length);
  });
});
