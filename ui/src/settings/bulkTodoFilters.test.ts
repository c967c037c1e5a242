import { describe, expect, it } from 'vitest';
import {
  aiReviewUserPrompt,
  parseAiReviewAnswer,
  parseMinAge,
  todoAgeDays,
  visiblePositions,
  type ReviewTodoItem,
} from './bulkTodoFilters';

const today = new Date(2026, 2, 30); // 30 March 2026, the night summer time starts lies between

function item(text: string, over: Partial<ReviewTodoItem> = {}): ReviewTodoItem {
  return {
    patientFolder: 'Anna Berg (1980-01-01)',
    patientName: 'Anna Berg',
    line: `- [ ] ${text}`,
    text,
    date: null,
    isReferral: false,
    ...over,
  };
}

describe('age of a to-do', () => {
  it.each([
    [null, null],
    ['2026-03-30', 0],
    ['2026-03-25', 5],
    ['2026-03-26', 4],
    ['2026-02-28', 30],
    ['2026-02-30', null],
    ['30-03-2026', null],
  ])('%s is %s days old', (date, age) => {
    expect(todoAgeDays(date, today)).toBe(age);
  });
});

describe('visible to-dos', () => {
  const items = [
    item('Call lab about results', { date: '2026-03-25' }),
    item('Referral to physio', { isReferral: true, patientName: 'Bram de Vries' }),
    item('Follow up work hours', { date: '2026-03-27', patientName: 'Bram de Vries' }),
    item('Quick note'),
  ];
  it.each([
    [{ type: 'all', person: '', minAgeDays: 0, text: '' }, [0, 1, 2, 3]],
    [{ type: 'todo', person: '', minAgeDays: 0, text: '' }, [0, 2, 3]],
    [{ type: 'referral', person: '', minAgeDays: 0, text: '' }, [1]],
    [{ type: 'all', person: 'Bram de Vries', minAgeDays: 0, text: '' }, [1, 2]],
    [{ type: 'all', person: '', minAgeDays: 0, text: '  LAB ' }, [0]],
    // Undated items and those younger than the minimum drop out; exactly 5 days stays.
    [{ type: 'all', person: '', minAgeDays: 5, text: '' }, [0]],
    [{ type: 'all', person: '', minAgeDays: 3, text: '' }, [0, 2]],
  ] as const)('%o shows %o', (filters, expected) => {
    expect(visiblePositions(items, filters, today)).toEqual(expected);
  });

  it('numbers the prompt lines from 0 over the visible items only', () => {
    expect(aiReviewUserPrompt(items, [1, 3])).toBe('0. Referral to physio\n1. Quick note');
  });

  it.each([
    ['', 0],
    ['abc', 0],
    ['-3', 0],
    ['7', 7],
    ['12days', 12],
  ])('age field "%s" counts as %s', (text, n) => {
    expect(parseMinAge(text)).toBe(n);
  });
});

describe('reading the model review', () => {
  it('takes the list out of surrounding prose', () => {
    expect(parseAiReviewAnswer('Sure! Here: [{"index": 1, "reason": "urgent"}] hope this helps')).toEqual([
      { index: 1, reason: 'urgent' },
    ]);
  });
  it.each(['No list here.', '] backwards ['])('refuses "%s"', (answer) => {
    expect(() => parseAiReviewAnswer(answer)).toThrow('AI did not return a JSON list.');
  });
});
