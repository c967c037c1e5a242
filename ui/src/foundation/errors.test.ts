import { describe, expect, it } from 'vitest';
import { errorText, isBudgetError } from './errors';

describe('display text of a failure', () => {
  const circular: Record<string, unknown> = { type: 'X' };
  circular.self = circular;
  it.each([
    ['a text', 'File not found', 'File not found'],
    ['a command failure', { type: 'FileNotFound', message: 'Report not found' }, 'Report not found'],
    [
      'an API failure with its fields',
      { type: 'ApiError', message: { provider: 'Groq', status: 401, message: 'Invalid key' } },
      'Invalid key',
    ],
    ['an exception', new Error('boom'), 'boom'],
    ['an object without a message', { code: 7 }, '{"code":7}'],
    ['an object that refers to itself', circular, '[unknown error]'],
    ['a number', 42, '42'],
    ['nothing', null, 'null'],
  ])('of %s', (_what, error, text) => {
    expect(errorText(error)).toBe(text);
  });
});

describe('budget refusals of the cloud service', () => {
  it.each([
    ['ExceededBudget: limit', true],
    [{ type: 'ApiError', message: { message: 'EXCEEDEDBUDGET' } }, true],
    ['Budget has been exceeded! Current cost: 5', true],
    [`budget${'x'.repeat(40)}exceeded`, true],
    [`budget${'x'.repeat(41)}exceeded`, false],
    ['Key is over its budget', true],
    ['over the monthly budget', false],
    [new Error('exceededBudget'), true],
    ['rate limited', false],
    [429, false],
  ])('%j is a budget refusal: %s', (error, expected) => {
    expect(isBudgetError(error)).toBe(expected);
  });
});
