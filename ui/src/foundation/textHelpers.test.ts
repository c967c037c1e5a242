import { describe, expect, it } from 'vitest';
import type { Snippet } from './index';
import { extractMarkdownSection, fillStepPlaceholders, replaceMarkdownSection } from './markdownSections';
import { mergeMeetingTranscripts, transcriptText, unsupportedFormatMessage, isAudioFile } from './meetingTranscript';
import { ageOn, daysSince } from './personOverviewBuild';
import type { PersonOverviewData } from './personOverviewData';
import { extractNextSessionQuestions, overviewFileName, renderPersonOverview } from './personOverviewSnapshot';
import { detectSessionDocuments, insertConsultation, withConsultationMarker } from './sessionDocuments';

describe('markdown sections and step placeholders', () => {
  const doc = '# R\n## Advice\nRest.\n### Detail\nMore.\n## Conclusion\nFit.';
  it('reads and replaces a section up to the next heading of its level', () => {
    expect(extractMarkdownSection(doc, ' advice ')).toBe('Rest.\n### Detail\nMore.');
    expect(extractMarkdownSection(doc, 'Missing')).toBeUndefined();
    expect(replaceMarkdownSection(doc, 'Conclusion', 'Unfit.')).toBe(
      '# R\n## Advice\nRest.\n### Detail\nMore.\n## Conclusion\nUnfit.',
    );
  });
  it('fills placeholders in one pass, falling back to the original for a section', () => {
    const ctx = { input: 'list {{original}}', original: doc, systemPrompt: 'S', userPrompt: 'U' };
    expect(fillStepPlaceholders('{{ INPUT }}|{{section: Conclusion}}|{{section:Nope}}|{{systemprompt}}', ctx)).toBe(
      'list {{original}}|Fit.|[Section "Nope" not found]|S',
    );
  });
});

describe('meeting transcripts', () => {
  const seg = (start: number, end: number, text: string) => ({ start, end, speaker: null, text });
  it('drops the far side echo in the microphone and joins close turns', () => {
    const mic = {
      text: '',
      segments: [seg(0, 3, 'Hello there'), seg(4.5, 6, 'how are you'), seg(10, 12, 'the far side talks')],
    };
    const far = { text: '', segments: [seg(10.2, 12.1, 'The far side talks!')] };
    expect(mergeMeetingTranscripts(mic, far).segments).toEqual([
      { start: 0, end: 6, speaker: 'person 1', text: 'Hello there how are you' },
      { start: 10.2, end: 12.1, speaker: 'person 2', text: 'The far side talks!' },
    ]);
  });
  it('falls back to whole texts when one side has no segments', () => {
    expect(mergeMeetingTranscripts({ text: 'a', segments: [seg(0, 1, 'a')] }, { text: ' b ', segments: [] })).toEqual({
      text: 'a\nb',
      segments: [
        { start: 0, end: 0, speaker: 'person 1', text: 'a' },
        { start: 0, end: 0, speaker: 'person 2', text: 'b' },
      ],
    });
  });
  it('labels speakers and checks file types', () => {
    expect(
      transcriptText({ text: 'x', segments: [{ start: 0, end: 1, speaker: 'A', text: ' hi ' }, seg(1, 2, 'yo')] }),
    ).toBe('[A] hi\n[speaker_unknown] yo');
    expect(isAudioFile('/x/TALK.MP3')).toBe(true);
    expect(unsupportedFormatMessage('notes.txt')).toBe(
      'Unsupported file format: .txt. Supported formats: mp3, wav, m4a, ogg, flac, webm.',
    );
  });
});

describe('session documents', () => {
  const snippet = (name: string, content: string, extra: Partial<Snippet> = {}): Snippet => ({
    id: name,
    name,
    content,
    categories: [],
    ...extra,
  });
  it('follows snippets through snippets and names the document after it', () => {
    const snippets = [
      snippet('intro', 'See {{Letter to GP}}'),
      snippet('Letter to GP', 'Dear GP', { sessionDocument: true }),
    ];
    expect(detectSessionDocuments('{{ INTRO }}', snippets, []).map((d) => [d.reportType, d.label])).toEqual([
      ['letter_to_gp', 'Letter to GP'],
    ]);
  });
  it('places the consultation where it is asked for, or ahead of the prompt', () => {
    expect(withConsultationMarker('Use {{ Consultation }}.')).toBe('Use [[CONSULTATION]].');
    expect(insertConsultation('Write.', 'REPORT')).toBe(
      'CONSULTATION REPORT FROM THIS SESSION (use this as the source of truth):\n\nREPORT\n\n---\n\nWrite.',
    );
  });
});

describe('person overview', () => {
  it('reads open questions under the next-session heading only', () => {
    const text =
      '## Plan\n- no\n### Vragen volgende keer (v2)\r\n- [x] Slaap?\n* [ ] Werk?\n- [ ]\n+ [vul in]\n# Next\n- no';
    expect(extractNextSessionQuestions(text)).toEqual([
      { text: 'Slaap?', checked: true },
      { text: 'Werk?', checked: false },
    ]);
  });
  it.each([
    ['2000-06-15', new Date(2024, 5, 14), 23],
    ['2000-06-15', new Date(2024, 5, 15), 24],
    ['15-06-2000', new Date(2024, 5, 15), null],
  ])('age of %s', (dob, now, age) => expect(ageOn(dob, now)).toBe(age));
  it('counts no sick days from tomorrow', () => {
    const now = new Date(2024, 5, 15, 10);
    expect(daysSince('2024-06-16', now)).toBeNull();
    expect(daysSince('2024-05-26', now)).toBe(20);
  });

  const data: PersonOverviewData = {
    patientName: 'A "B" <C>',
    age: 40,
    dateOfBirth: '',
    employer: 'Zon',
    department: '',
    jobTitle: '',
    specialty: 'S',
    episode: 'E',
    firstSickDayDate: '',
    isPreventative: false,
    daysSick: null,
    poortwachterWeek: null,
    episodeClosed: false,
    patientInfo: '',
    caseId: null,
    references: [],
    openQuestions: [],
    openQuestionsSourceDate: '',
    openQuestionsSourceFile: '',
    recentReports: [],
    workCapacity: {
      hours_limitation: { applies: true, hours_per_week: 20 },
      work_resumption: {
        schedule: [
          { day: 'ma', hours: 2.5 },
          { day: 'di', hours: 10, note: 'late' },
        ],
      },
    },
    workCapacityParsed: true,
    workCapacitySourceFile: '',
  };
  it('renders an escaped stand-alone page with the weekly limit and batteries', () => {
    const html = renderPersonOverview(data, '2026-03-01 09:05');
    expect(html).toContain('<title>Person overview — A &quot;B&quot; &lt;C&gt;</title>');
    expect(html).toContain('<h1>A &quot;B&quot; &lt;C&gt;, 40</h1>');
    expect(html).toContain('&#9888; Medische urenbeperking — max 20 u/week</div>');
    expect(html).toContain('>2.5</div>');
    expect(html).toContain('height: 31.25%;');
    expect(html).toContain('height: 100%;');
    expect(html).toContain('title="late"');
    expect(html).toContain('di*</div>');
    expect(html).toContain('No open questions recorded in the previous session.');
    expect(html).toContain('Snapshot generated 2026-03-01 09:05 — Person overview, not a clinical document.');
  });
  it('proposes a file name safe for the file system', () => {
    expect(overviewFileName('Jan / De Vries', new Date(2026, 2, 1))).toBe(
      'patient-overview-jan-_-de-vries-2026-03-01.html',
    );
  });
});

describe('selection tooltip', () => {
  it('appears for a selection of three characters, not two', async () => {
    const { EditorState, EditorSelection } = await import('@codemirror/state');
    const { showTooltip } = await import('@codemirror/view');
    const { selectionActionTooltip } = await import('./selectionActionTooltip');
    const tips = (to: number) =>
      EditorState.create({
        doc: 'abcdef',
        selection: EditorSelection.single(0, to),
        extensions: [selectionActionTooltip(() => undefined)],
      })
        .facet(showTooltip)
        .filter((t) => t !== null);
    expect(tips(2)).toHaveLength(0);
    expect(tips(3)).toMatchObject([{ pos: 0, end: 3, above: true, strictSide: true, arrow: false }]);
  });
});
