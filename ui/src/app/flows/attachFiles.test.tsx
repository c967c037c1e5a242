// @vitest-environment happy-dom
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, renderHook } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { saveEpisodeMetadata } from '../../commands';
import { droppedFile, type FileDrop } from '../../components';
import { setPrivacyMode } from '../../foundation/privacyMode';
import { startFakeServer, hostPerFile, type FakeServer } from '../../testing';
import type { NotifyKind } from '../types';
import { attachSummary, useAttachFiles } from './useAttachFiles';
import { useDropRouting } from './useDropRouting';
import { scratchFolder } from '../../testing/scratchFolder';

let anthropic: FakeServer;
beforeAll(async () => {
  anthropic = await startFakeServer({
    'POST /v1/messages': {
      body: { content: [{ type: 'text', text: '# Lab results\n\nHb 8.4 mmol/l' }], stop_reason: 'end_turn' },
    },
  });
});
afterAll(async () => {
  await anthropic.close();
});
afterEach(() => setPrivacyMode('protected'));

const suite = hostPerFile(() => ({ env: { MAVREL_HOST_ANTHROPIC_BASE: anthropic.url } }));
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-03-01';

function dropFolder(names: string[]): string[] {
  const dir = scratchFolder('mv-drop-');
  return names.map((n) => {
    const path = join(dir, n);
    writeFileSync(path, `bytes of ${n}`);
    return path;
  });
}

async function person(patient: string) {
  await saveEpisodeMetadata({
    patient,
    episode: EPISODE,
    specialty: DOMAIN,
    firstSickDayDate: '2026-03-01',
    isPreventative: false,
    vaultPath: suite.vaultPath,
  });
  return { patient, specialty: DOMAIN, episode: EPISODE };
}

function mount(apiKey = 'sk-test') {
  const toasts: { message: string; kind: NotifyKind }[] = [];
  const clearDrop = vi.fn();
  const refreshVault = vi.fn();
  const r = renderHook(() =>
    useAttachFiles({
      vaultPath: suite.vaultPath,
      profile: { name: 'Claude', provider: 'anthropic', model: 'claude-opus-4-7', maxTokens: 4096 },
      apiKey,
      endpoint: '',
      refreshVault,
      clearDrop,
      notify: (message, kind) => toasts.push({ message, kind }),
    }),
  );
  return { ...r, toasts, clearDrop, refreshVault };
}

const episodeDir = (patient: string, sub: string) => join(suite.vaultPath, patient, DOMAIN, EPISODE, sub);
const listed = (dir: string) => (existsSync(dir) ? readdirSync(dir).sort() : []);

describe('attaching dropped files to an episode', () => {
  it('stores every file it can, reads the text of a document, and sums up with a warning when one upload fails', async () => {
    setPrivacyMode('open');
    const target = await person('Iris Meijer (1979-07-07)');
    const [scan, notes] = dropFolder(['lab_results-march.pdf', 'notes.txt']);
    const files = [scan, '/nowhere/missing.pdf', notes].map(droppedFile);
    const before = anthropic.requestsTo('POST /v1/messages').length;
    const { result, toasts, clearDrop, refreshVault } = mount();
    await act(() => result.current.attach(files, target, true, true));

    const attachments = listed(episodeDir(target.patient, 'Attachments'));
    expect(attachments).toHaveLength(2);
    expect(attachments.some((n) => n.endsWith('_lab_results-march.pdf'))).toBe(true);
    expect(anthropic.requestsTo('POST /v1/messages').length - before).toBe(1);
    const reports = listed(episodeDir(target.patient, 'Reports')).filter((n) => n.endsWith('.md'));
    expect(reports).toHaveLength(1);
    const report = readFileSync(join(episodeDir(target.patient, 'Reports'), reports[0]), 'utf8');
    expect(report).toContain('Hb 8.4 mmol/l');
    expect(report).toContain('lab results march');
    expect(report).toContain(attachments.find((n) => n.endsWith('.pdf')));

    expect(toasts).toHaveLength(1);
    expect(toasts[0].kind).toBe('warning');
    expect(toasts[0].message).toMatch(/^Saved 2 of 3\. Problems: missing\.pdf: /);
    expect(clearDrop).toHaveBeenCalledTimes(1);
    expect(refreshVault).toHaveBeenCalled();
    expect(result.current.attaching).toBe(false);
  });

  it.each([
    {
      name: 'a vault that protects names, without agreement',
      mode: 'protected',
      key: 'sk-test',
      agreed: false,
      problem: 'scan.png: not sent — this vault protects names',
    },
    {
      name: 'no API key for the active profile',
      mode: 'open',
      key: '',
      agreed: true,
      problem: 'scan.png: no API key for the active profile',
    },
  ])('with $name the file is stored and no text is sent', async ({ mode, key, agreed, problem }) => {
    setPrivacyMode(mode);
    const target = await person(`Joop ${mode} (1966-06-06)`);
    const before = anthropic.requestsTo('POST /v1/messages').length;
    const { result, toasts } = mount(key);
    await act(() => result.current.attach(dropFolder(['scan.png']).map(droppedFile), target, true, agreed));
    expect(listed(episodeDir(target.patient, 'Attachments'))).toHaveLength(1);
    expect(listed(episodeDir(target.patient, 'Reports'))).toEqual([]);
    expect(anthropic.requestsTo('POST /v1/messages').length).toBe(before);
    expect(toasts).toEqual([{ message: `Saved 1 of 1. Problems: ${problem}`, kind: 'warning' }]);
  });

  it.each([
    { total: 2, stored: 2, read: 1, problems: [], message: 'Saved 2 files, read text from 1', kind: 'success' },
    { total: 1, stored: 1, read: 0, problems: [], message: 'Saved 1 file', kind: 'success' },
    {
      total: 2,
      stored: 0,
      read: 0,
      problems: ['a.pdf: x', 'b.pdf: y'],
      message: 'Saved 0 of 2. Problems: a.pdf: x; b.pdf: y',
      kind: 'error',
    },
  ])('the summary of $stored of $total stored reads "$message"', ({ total, stored, read, problems, message, kind }) => {
    expect(attachSummary(total, stored, read, problems)).toEqual({ message, kind });
  });
});

describe('where dropped files go', () => {
  const drop = (x: number, y: number): FileDrop => ({ paths: ['/tmp/a.pdf'], position: { x, y } });

  it('onto a journal entry of the open journal they go to that entry; anywhere else, or with the journal closed, to the attach dialog', () => {
    const entry = document.createElement('div');
    entry.setAttribute('data-tracking-entry', 'entry-7');
    const inner = document.createElement('span');
    entry.appendChild(inner);
    document.body.appendChild(entry);
    const hit = vi.spyOn(document, 'elementFromPoint').mockImplementation((x) => (x === 10 ? inner : document.body));

    const initialProps: { d: FileDrop | null; open: boolean } = { d: drop(10, 10), open: true };
    const { result, rerender } = renderHook(
      ({ d, open }: { d: FileDrop | null; open: boolean }) => useDropRouting(d, open),
      { initialProps },
    );
    expect(result.current).toEqual({
      attachPaths: null,
      journalAttachment: { entryId: 'entry-7', paths: ['/tmp/a.pdf'] },
    });
    rerender({ d: drop(50, 50), open: true });
    expect(result.current).toEqual({ attachPaths: ['/tmp/a.pdf'], journalAttachment: null });
    rerender({ d: drop(10, 10), open: false });
    expect(result.current).toEqual({ attachPaths: ['/tmp/a.pdf'], journalAttachment: null });
    rerender({ d: null, open: false });
    expect(result.current).toEqual({ attachPaths: null, journalAttachment: null });
    hit.mockRestore();
    entry.remove();
  });
});
