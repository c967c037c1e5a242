import { describe, expect, it } from 'vitest';
import { confirmationText, changeLabel, disagreements, newestFirst, readMedicationChange } from './medications';
import { openSuggestions, questionSummary, readQuestionData, suggestedQuestions } from './questions';
import {
  checkInSummary,
  formRows,
  lastCheckInText,
  readCheckIn,
  symptomKeyFromText,
  symptomLabel,
  tableRows,
} from './symptoms';
import { dayHeading, layoutTimeline, relativeText } from './timeline';

const today = '2026-03-10'; // a Tuesday

describe('timeline', () => {
  let n = 0;
  const e = (date: string, time: string | null = null) => ({ id: `trk_${++n}`, date, time, createdAt: n });

  it('puts tomorrow under Coming up as Next up, and lists the past newest first', () => {
    const [old, tomorrow, later, todays] = [e('2025-12-10'), e('2026-03-11'), e('2026-03-30'), e(today)];
    const layout = layoutTimeline([later, old, tomorrow, todays], today);
    expect(layout.upcoming.map((d) => d.date)).toEqual(['2026-03-11', '2026-03-30']);
    expect(layout.past.map((d) => d.date)).toEqual([today, '2025-12-10']);
    expect(layout.nextUp).toBe(tomorrow);
    expect(layoutTimeline([old], today).nextUp).toBeNull();
  });

  it('orders a day timed entries first by time, then untimed in creation order; Next up takes the untimed one', () => {
    const [untimedA, nine, untimedB, eight] = [
      e('2026-03-12'),
      e('2026-03-12', '09:00'),
      e('2026-03-12'),
      e('2026-03-12', '08:00'),
    ];
    const layout = layoutTimeline([untimedA, nine, untimedB, eight], today);
    expect(layout.upcoming[0].entries).toEqual([eight, nine, untimedA, untimedB]);
    expect(layout.nextUp).toBe(untimedA);
  });

  it.each([
    ['2026-03-10', 'Today', ''],
    ['2026-03-11', 'Tomorrow', 'in 1 day'],
    ['2026-03-09', 'Yesterday', '1 day ago'],
    ['2026-03-30', 'Monday 30 March', 'in 3 weeks'],
    ['2025-12-10', 'Wednesday 10 December 2025', '3 months ago'],
    ['2026-03-23', 'Monday 23 March', 'in 13 days'],
    ['2026-02-30', '2026-02-30', ''],
  ])('%s is headed %s (%s)', (date, heading, relative) => {
    expect(dayHeading(date, today)).toBe(heading);
    expect(relativeText(date, today)).toBe(relative);
  });
});

describe('questions', () => {
  it('reads question data leniently', () => {
    expect(readQuestionData({ answered: 'yes', answer: 3 })).toEqual({
      answered: false,
      answer: '',
      category: 'General',
    });
    expect(questionSummary({ answered: true, answer: '' })).toBe('Answered');
    expect(questionSummary({ answered: true, answer: 'Next week' })).toBe('Answered: Next week');
    expect(questionSummary(null)).toBe('Waiting to ask');
  });
  it('leaves out suggestions already asked, ignoring case and spaces, and empty categories', () => {
    const looking = suggestedQuestions.find((g) => g.category === 'Looking ahead')!.questions;
    const open = openSuggestions([...looking.map((q) => ` ${q.toUpperCase()} `), 'Can I have a copy of the report?']);
    expect(open.map((g) => g.category)).toEqual([
      'The diagnosis',
      'Treatment',
      'What to expect',
      'Practical and support',
    ]);
    expect(open[0].questions).not.toContain('Can I have a copy of the report?');
  });
});

describe('symptoms', () => {
  it('turns typed text into a key and labels it', () => {
    expect(symptomKeyFromText('  Night sweats! ')).toBe('night_sweats');
    expect(symptomLabel('night_sweats')).toBe('Night sweats');
    expect(symptomLabel('neuropathy')).toBe('Numbness or tingling');
  });
  it.each([
    [{ fatigue: 2, pain: 0 }, 'Fatigue 2'],
    [{ cough: 1, pain: 3, nausea: 3, fatigue: 2 }, 'Pain 3, Nausea 3, Fatigue 2, +1 more'],
    [{ pain: 0 }, 'Nothing troubling reported'],
    [{ pain: 7.6, cough: 'x', nausea: Number.NaN }, 'Pain 4'],
  ])('summarises %j as %s', (scores, summary) => {
    expect(checkInSummary({ scores })).toBe(summary);
  });
  it('orders rows catalogue first, then others', () => {
    const rows = formRows(['zest', 'aching'], ['night_sweats']);
    expect(rows.slice(0, 12)[0]).toBe('appetite_loss');
    expect(rows.slice(12)).toEqual(['aching', 'night_sweats', 'zest']);
    const table = tableRows([
      readCheckIn({ scores: { Zeta: 1, pain: 2, fatigue: 0 } }),
      readCheckIn({ scores: { alpha: 1, fatigue: 1 } }),
    ]);
    expect(table).toEqual(['fatigue', 'pain', 'Zeta', 'alpha']);
  });
  it.each([
    ['2026-03-10', 'Last check-in: today'],
    ['2026-03-09', 'Last check-in: yesterday'],
    ['2026-02-25', 'Last check-in: 13 days ago'],
    ['2026-02-10', 'Last check-in: 4 weeks ago'],
    ['bad', ''],
  ])('a check-in on %s reads %s', (date, text) => {
    expect(lastCheckInText(date, today)).toBe(text);
  });
});

describe('medications', () => {
  let n = 0;
  const change = (date: string, action: string, drug: string, dose = '') => ({
    date,
    createdAt: ++n,
    data: { action, drug, dose },
  });

  it('warns of a stop for a drug still listed until a later start', () => {
    const stopped = [change('2026-03-01', 'stopped', 'Metformin')];
    expect(disagreements(newestFirst(stopped), ['metformin'])).toEqual([
      { drug: 'Metformin', message: 'recorded as stopped, but still on the current list' },
    ]);
    const restarted = [...stopped, change('2026-03-05', 'started', ' METFORMIN  ')];
    expect(disagreements(newestFirst(restarted), ['Metformin'])).toEqual([]);
    expect(disagreements(newestFirst([change('2026-03-05', 'changed', 'Ibuprofen')]), [])).toEqual([
      { drug: 'Ibuprofen', message: 'recorded as changed, but not on the current list' },
    ]);
  });

  it('counts different spellings of one drug as one; the newer decides', () => {
    const changes = [change('2026-03-01', 'started', 'Vitamin  D'), change('2026-03-02', 'stopped', 'vitamin d')];
    expect(disagreements(newestFirst(changes), [])).toEqual([]);
  });

  it.each([
    [null, 'This list has never been confirmed.', true],
    ['2026-03-10', 'Confirmed today.', false],
    ['2026-03-09', 'Confirmed yesterday.', false],
    ['2026-02-11', 'Confirmed 27 days ago.', false],
    ['2026-02-08', 'Confirmed 4 weeks ago — worth checking before the next appointment.', true],
    ['someday', 'Last confirmed someday.', false],
  ])('confirmed %s reads %s', (date, text, highlight) => {
    expect(confirmationText(date, today)).toEqual({ text, highlight });
  });

  it.each([
    [{ action: 'stopped', drug: 'X', dose: '5 mg' }, 'Stopped X'],
    [{ action: 'changed', drug: 'X', dose: '5 mg' }, 'Changed X — now 5 mg'],
    [{ action: 'started', drug: 'X', dose: '5 mg' }, 'Started X 5 mg'],
    [{ action: 'odd', drug: '', dose: '' }, 'Started Medication'],
  ])('labels %j', (data, label) => {
    expect(changeLabel(readMedicationChange(data))).toBe(label);
  });
});
