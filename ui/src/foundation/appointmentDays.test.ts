import { describe, expect, it, vi } from 'vitest';
import { readAppointmentDays, type DaysPart } from './appointmentDays';

const entry = (datetime: string, patient = 'Anna Berg (1980-05-01)') => ({
  patient,
  specialty: 'Occupational Medicine',
  episode: 'Episode_2026-01-01',
  filename: `${datetime}.md`,
  datetime,
  has_time: datetime.includes('T'),
});

const textOf = (value: unknown) => JSON.stringify(value);

function read(text: string, perPart: number): DaysPart[] {
  const parts: DaysPart[] = [];
  readAppointmentDays(text, { from: '2026-03-01', to: '2026-03-31' }, (p) => parts.push(p), perPart);
  return parts;
}

const dayKeys = (p: DaysPart) => (p.kind === 'days' ? p.days.map(([d]) => d) : []);

describe('reading the appointments from the text of the answer', () => {
  it('sends the days in view first, then the others in parts of about the given size', () => {
    const list = [
      entry('2025-12-24T10:00'),
      entry('2026-03-05T11:30'),
      entry('2026-03-05'),
      entry('2026-01-02T09:00'),
      entry('2026-01-02T08:00'),
      entry('2026-04-01T09:00'),
      entry('2026-03-31T16:00'),
    ];
    const parts = read(textOf({ ok: true, value: list }), 2);
    expect(parts.map(dayKeys)).toEqual([['2026-03-05', '2026-03-31'], ['2025-12-24', '2026-01-02'], ['2026-04-01']]);
    expect(parts.map((p) => p.kind === 'days' && p.last)).toEqual([false, false, true]);
    const first = parts[0].kind === 'days' ? parts[0].days : [];
    // Within a day by minutes, the untimed one first; as the calendar reads each.
    expect(first[0][1].map((a) => [a.timeLabel, a.minutes, a.patientLabel])).toEqual([
      ['', 0, 'Anna Berg'],
      ['11:30', 690, 'Anna Berg'],
    ]);
  });

  it.each([
    ['no appointment in view', [entry('2025-01-01')], [[], ['2025-01-01']]],
    ['every appointment in view', [entry('2026-03-02')], [['2026-03-02']]],
    ['no appointments', [], [[]]],
  ])('with %s, the last part says it is the last', (_, list, keys) => {
    const parts = read(textOf({ ok: true, value: list }), 10);
    expect(parts.map(dayKeys)).toEqual(keys);
    expect(parts.map((p) => p.kind === 'days' && p.last)).toEqual(keys.map((_k, i) => i === keys.length - 1));
  });

  it.each([
    [
      'some appointments',
      [entry('2025-01-01'), entry('2026-03-05'), entry('2026-04-01')],
      [['2025-01-01', '2026-03-05'], ['2026-04-01']],
    ],
    ['no appointments', [], [[]]],
  ])('without days in view, with %s, sends only the parts', (_, list, keys) => {
    const parts: DaysPart[] = [];
    readAppointmentDays(textOf({ ok: true, value: list }), null, (p) => parts.push(p), 2);
    expect(parts.map(dayKeys)).toEqual(keys);
    expect(parts.map((p) => p.kind === 'days' && p.last)).toEqual(keys.map((_k, i) => i === keys.length - 1));
  });

  it("reads the days in view from the back end's own layout into the same parts as from any other", () => {
    // As the back end writes them: sorted by datetime, members in name order, non-ASCII escaped.
    const hostEntry = (datetime: string, title?: string) => {
      const e = entry(datetime, 'K\u00fcbra "K" (1980-05-01)');
      return {
        datetime,
        episode: e.episode,
        filename: e.filename,
        has_time: e.has_time,
        patient: e.patient,
        specialty: e.specialty,
        ...(title === undefined ? {} : { title }),
      };
    };
    const list = [
      hostEntry('2026-02-28T09:00'),
      hostEntry('2026-03', 'short'),
      hostEntry('2026-03-01', ',{"datetime":"2026-01-01"}'),
      hostEntry('2026-03-01T08:00'),
      hostEntry('2026-03-0\u00e9x'),
      hostEntry('2026-03-31T16:00', 'caf\u00e9'),
      hostEntry('2026-04-01T09:00'),
    ];
    const ascii = (text: string) =>
      text.replace(/[\u007f-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
    const hostText = ascii(textOf({ ok: true, value: list }));
    expect(hostText).toContain('{"datetime":"2026-03-0\\u00e9x"');
    // Another member order: the whole text is read first.
    const otherText = textOf({ ok: true, value: list.map(({ datetime, ...rest }) => ({ ...rest, datetime })) });
    // The days in view go on before the whole text is parsed.
    const parse = vi.spyOn(JSON, 'parse');
    let wholeParsedFirst: boolean | null = null;
    readAppointmentDays(hostText, { from: '2026-03-01', to: '2026-03-31' }, () => {
      wholeParsedFirst ??= parse.mock.calls.some(([t]) => t === hostText);
    });
    parse.mockRestore();
    expect(wholeParsedFirst).toBe(false);
    for (const perPart of [1, 10]) {
      const fromHost = read(hostText, perPart);
      expect(fromHost).toEqual(read(otherText, perPart));
      expect(fromHost.map(dayKeys)[0]).toEqual(['2026-03-01', '2026-03-0\u00e9', '2026-03-31']);
    }
    const inView = [hostEntry('2026-03-02'), hostEntry('2026-03-03')];
    expect(read(ascii(textOf({ ok: true, value: inView })), 10)).toEqual(
      read(textOf({ ok: true, value: inView.map(({ datetime, ...rest }) => ({ ...rest, datetime })) }), 10),
    );
    expect(read('{"ok":true,"value":[]}', 10)).toEqual([{ kind: 'days', days: [], last: true }]);
  });

  it('hands on the back end error, and says so for a text that is no answer', () => {
    const error = { type: 'FileNotFound', message: 'Vault not found' };
    expect(read(textOf({ ok: false, error }), 10)).toEqual([{ kind: 'failed', error }]);
    const [broken] = read('{"ok":true,"val', 10);
    expect(broken).toMatchObject({
      kind: 'failed',
      error: expect.stringMatching(/^The appointments could not be read/),
    });
  });
});
