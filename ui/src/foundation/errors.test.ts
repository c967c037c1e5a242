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

describe('the text of a provider refusal passed on whole', () => {
  const api = (body: string) => ({ type: 'ApiError', message: { provider: 'Ollama', status: 404, message: body } });
  it.each([
    [
      'an error text',
      '{"error":"model \\"llama3\\" not found, try pulling it first"}',
      'model "llama3" not found, try pulling it first',
    ],
    ['an error object', '{"error":{"code":"invalid_key","message":"Bad key"}}', 'Bad key'],
    ['a message', '{"message":"Unauthorized"}', 'Unauthorized'],
    ['a detail', '{"detail":"Not Found"}', 'Not Found'],
    ['JSON without a message', '{"status":"down"}', '{"status":"down"}'],
    ['broken JSON', '{"error": ', '{"error": '],
    ['plain text', 'Bad Gateway', 'Bad Gateway'],
  ])('with %s', (_what, body, text) => {
    expect(errorText(api(body))).toBe(text);
  });

  it('keeps the kind of a failure stored as text and shows the provider message in it', () => {
    expect(errorText('Ollama API error (500): {"error":"model crashed"}')).toBe(
      'Ollama API error (500): model crashed',
    );
    expect(errorText('Groq API error (401): {"error":{"message":"Invalid API Key"}}')).toBe(
      'Groq API error (401): Invalid API Key',
    );
    expect(errorText('Ollama API error (502): Bad Gateway')).toBe('Ollama API error (502): Bad Gateway');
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
