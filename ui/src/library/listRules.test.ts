import { describe, expect, it } from 'vitest';
import { categoryUsage, matchesAny, searchNeedle } from './listRules';

describe('library list rules', () => {
  it.each([
    [0, 0, 'Not used'],
    [1, 2, '1 template, 2 snippets'],
    [2, 1, '2 templates, 1 snippet'],
    [0, 1, '0 templates, 1 snippet'],
  ])('usage of %s templates and %s snippets', (t, s, text) => {
    expect(categoryUsage(t, s)).toBe(text);
  });

  it('a search of spaces matches everything; otherwise any field, ignoring case', () => {
    expect(matchesAny(searchNeedle('   '), 'x')).toBe(true);
    expect(matchesAny(searchNeedle(' INTAKE '), 'Letter', 'for the intake')).toBe(true);
    expect(matchesAny(searchNeedle('memo'), 'Letter', undefined)).toBe(false);
  });
});
