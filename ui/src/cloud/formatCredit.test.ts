import { describe, expect, it } from 'vitest';
import { formatCredit } from './formatCredit';

describe('money text of the cloud credit', () => {
  it.each([
    [12.5, 'EUR', /^€\s12,50$/],
    [1234.5, 'EUR', /^€\s1\.234,50$/],
    [0, undefined, /^€\s0,00$/],
    [3.256, 'EUR', /^€\s3,26$/],
    // A code the formatter refuses falls back to the euro sign and a point.
    [7.1, 'not-a-currency', /^€7\.10$/],
  ])('%s %s', (amount, currency, expected) => {
    expect(formatCredit(amount, currency)).toMatch(expected);
  });
});
