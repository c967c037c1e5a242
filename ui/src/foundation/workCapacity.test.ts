import { describe, expect, it } from 'vitest';
import {
  parseWorkCapacity,
  readWorkCapacityAnswer,
  workCapacitySystemPrompt,
  workCapacityUserPrompt,
} from './workCapacity';

const json = (value: unknown) => JSON.stringify(value);

describe('reading the work-capacity answer', () => {
  it.each([
    ['nothing', undefined],
    ['blank', '   '],
    ['a sentence before the JSON', `Here you go: ${json({ limitations: [{ description: 'Niet tillen' }] })}`],
    ['a list', '[1, 2]'],
    ['null', 'null'],
    ['all three parts null', json({ hours_limitation: null, work_resumption: null, limitations: null })],
    ['an hours limit that does not apply', json({ hours_limitation: { applies: false, hours_per_day: 4 } })],
    ['applies as the text "true"', json({ hours_limitation: { applies: 'true', hours_per_day: 4 } })],
    [
      'a schedule without a valid day, reason given',
      json({ work_resumption: { reason: 'opbouw', schedule: [{ day: 'ma' }, { hours: 2 }, 'di'] } }),
    ],
    ['limitations as texts', json({ limitations: ['Niet tillen'] })],
  ])('%s gives none', (_what, answer) => {
    expect(parseWorkCapacity(answer)).toBeNull();
  });

  it('reads a fenced answer marked json', () => {
    const answer = '```json\n' + json({ limitations: [{ description: ' Niet tillen ', reason: '   ' }] }) + '\n```';
    expect(parseWorkCapacity(answer)).toEqual({ limitations: [{ description: 'Niet tillen' }] });
  });

  it('bounds the hours and leaves out values of the wrong kind', () => {
    expect(
      parseWorkCapacity(
        json({ hours_limitation: { applies: true, hours_per_day: 30, hours_per_week: -5, reason: ' rug ' } }),
      ),
    ).toEqual({ hours_limitation: { applies: true, hours_per_day: 24, hours_per_week: 0, reason: 'rug' } });
    expect(
      parseWorkCapacity(json({ hours_limitation: { applies: true, hours_per_day: '4', hours_per_week: 200 } })),
    ).toEqual({
      hours_limitation: { applies: true, hours_per_week: 168 },
    });
  });

  it('keeps the valid days of a schedule in order, with the parts in their fixed order', () => {
    const answer = json({
      limitations: [{ description: 'Geen nachtdienst', reason: 'slaap' }, { reason: 'geen omschrijving' }],
      work_resumption: {
        full_day_hours: 9,
        reason: '',
        schedule: [{ day: 'ma', hours: 4, note: 'ochtend' }, { day: 'di' }, { day: 'wo', hours: 26, note: '' }],
      },
    });
    const facts = parseWorkCapacity(answer);
    expect(facts).toEqual({
      work_resumption: {
        schedule: [
          { day: 'ma', hours: 4, note: 'ochtend' },
          { day: 'wo', hours: 24 },
        ],
        full_day_hours: 9,
      },
      limitations: [{ description: 'Geen nachtdienst', reason: 'slaap' }],
    });
    expect(Object.keys(facts ?? {})).toEqual(['work_resumption', 'limitations']);
  });
});

describe('an answer that cannot be read', () => {
  it('is told apart from an answer that states no facts, so stored facts are kept', () => {
    expect(readWorkCapacityAnswer('Sorry, I cannot help.')).toEqual({ usable: false, facts: null });
    expect(readWorkCapacityAnswer('```\n[]\n```')).toEqual({ usable: false, facts: null });
    expect(readWorkCapacityAnswer(json({ hours_limitation: null, work_resumption: null, limitations: null }))).toEqual({
      usable: true,
      facts: null,
    });
  });
});

describe('the work-capacity prompts', () => {
  it('puts the schema with its indentation into the system prompt', () => {
    const prompt = workCapacitySystemPrompt();
    expect(prompt).toContain(
      'Output STRICT JSON matching this schema:\n{\n  "hours_limitation": {\n    "applies": boolean,',
    );
    expect(prompt).toContain('      { "day": string, "hours": number, "note": string | null }\n    ]\n  } | null,');
    expect(prompt.split('\n')).toHaveLength(30);
  });

  it('sends the report body without its front matter', () => {
    expect(workCapacityUserPrompt('---\ntype: consultation\n---\n\n  # Verslag\nTekst\n\n')).toBe(
      'REPORT:\n# Verslag\nTekst',
    );
  });
});
