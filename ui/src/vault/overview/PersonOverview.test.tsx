// @vitest-environment happy-dom
import '../slowHost';
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { createPatient, saveEpisodeMetadata, saveReport, updateReportWorkCapacity } from '../../commands';
import { localDateKey } from '../../foundation/calendarDates';
import { hostPerFile } from '../../testing';
import { PersonOverview } from './PersonOverview';
import { PoortwachterBar } from './PoortwachterBar';

const suite = hostPerFile();
afterEach(cleanup);
const OM = 'Occupational Medicine';

describe('the person overview', () => {
  it('shows the work capacity of the latest report and the sick-leave timeline', async () => {
    const person = await createPatient({ name: 'Rob Lam', dateOfBirth: '1980-01-01', vaultPath: suite.vaultPath });
    const episode = 'Episode_2026-01-05';
    const file = await saveReport({
      title: 'Spreekuur',
      content: '# Spreekuur\n\nGoed gesprek.',
      reportType: 'consultation',
      patientName: person,
      episodeName: episode,
      specialty: OM,
      vaultPath: suite.vaultPath,
    });
    const start = new Date();
    start.setDate(start.getDate() - 45 * 7);
    const firstDay = localDateKey(start);
    await saveEpisodeMetadata({
      patient: person,
      episode,
      specialty: OM,
      firstSickDayDate: firstDay,
      isPreventative: false,
      patientInfo: 'Rugklachten',
      vaultPath: suite.vaultPath,
    });
    await updateReportWorkCapacity({
      patient: person,
      episode,
      specialty: OM,
      filename: file,
      hoursLimitation: { applies: true, hours_per_day: 4.5, hours_per_week: 20, reason: 'Herstel' },
      workResumption: {
        schedule: [
          { day: 'ma', hours: 6 },
          { day: 'di', hours: 10, note: 'extra' },
        ],
        full_day_hours: 8,
        reason: 'Opbouw',
      },
      limitations: [{ description: 'Niet tillen', reason: 'Rug' }],
      vaultPath: suite.vaultPath,
    });
    render(<PersonOverview patient={person} specialty={OM} episode={episode} vaultPath={suite.vaultPath} />);
    await waitFor(() =>
      expect(screen.getByText('Medische urenbeperking — max 4.5 u/dag · max 20 u/week')).toBeTruthy(),
    );
    expect(screen.getByText('Rob Lam', { exact: false })).toBeTruthy();
    expect(screen.getByText('Rugklachten')).toBeTruthy();
    expect(screen.getAllByTestId('resumption-bar').map((b) => b.style.height)).toEqual(['75%', '100%']);
    expect(screen.getByText('di*')).toBeTruthy();
    expect(screen.getByText('Niet tillen — waarom: Rug')).toBeTruthy();
    expect(screen.getByTestId('poortwachter-line').textContent).toBe(
      `Sick since ${firstDay} · day ${45 * 7} · week 46`,
    );
    expect(screen.getByTestId('poortwachter-fill').dataset.tone).toBe('amber');
    expect(screen.queryByText('The latest report has not been checked for work-capacity details yet.')).toBeNull();
  });

  it('colours and fills the timeline bar by week', () => {
    const cases: [number, string, string][] = [
      [10, 'green', `${(10 / 104) * 100}%`],
      [45, 'amber', `${(45 / 104) * 100}%`],
      [90, 'red', `${(90 / 104) * 100}%`],
      [120, 'red', '100%'],
    ];
    for (const [week, tone, width] of cases) {
      const { unmount } = render(<PoortwachterBar week={week} />);
      const fill = screen.getByTestId('poortwachter-fill');
      expect([fill.dataset.tone, fill.style.width]).toEqual([tone, width]);
      unmount();
    }
  });
});
