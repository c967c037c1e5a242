// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { setTransport } from '../shell';
import { emitForTest } from '../shell/event';
import { AudioDropZone } from './AudioDropZone';
import { droppedFile } from './droppedFile';
import { trackingEntryAtPoint } from './dropPoint';
import { fileBaseName, importedDocumentTitle } from './fileNames';
import { useFileDrop } from './useFileDrop';

describe('dropped file classification', () => {
  it.each([
    ['/home/a/Scan Report.PDF', 'Scan Report.PDF', 'pdf', true, false],
    ['/home/a/photo.jpeg', 'photo.jpeg', 'jpeg', true, false],
    ['/home/a/x.webp', 'x.webp', 'webp', true, false],
    ['/home/a/brain.nii.gz', 'brain.nii.gz', 'gz', false, true],
    ['/home/a/ct.DCM', 'ct.DCM', 'dcm', false, true],
    ['/home/a/head.ima', 'head.ima', 'ima', false, true],
    ['C:\\Users\\a\\letter.docx', 'letter.docx', 'docx', false, false],
    ['/home/a/README', 'README', '', false, false],
    ['/home/a/.bashrc', '.bashrc', '', false, false],
  ])('%s', (path, name, extension, canExtractText, isImaging) => {
    expect(droppedFile(path)).toEqual({ path, name, extension, canExtractText, isImaging });
  });
});

describe('imported document title', () => {
  it.each([
    ['/docs/2026-03-02_referral__letter.pdf', '2026 03 02 referral letter'],
    ['/docs/MRI - knee   left.pdf', 'MRI knee left'],
    ['/docs/archive.tar.gz', 'archive.tar'],
    ['/docs/___.pdf', 'Imported document'],
    ['C:\\scans\\blood_test.png', 'blood test'],
    ['/docs/noext', 'noext'],
  ])('%s gives %j', (file, title) => {
    expect(importedDocumentTitle(file)).toBe(title);
  });

  it.each([
    ['/a/b/c.pdf', 'c.pdf'],
    ['C:\\a\\b.pdf', 'b.pdf'],
    ['/a/b/', '/a/b/'],
  ])('base name of %s is %s', (path, base) => {
    expect(fileBaseName(path)).toBe(base);
  });
});

// The shell's drop events reach the page through `listen`; its registration call is answered here.
beforeAll(() => {
  setTransport({ call: async () => null });
});
afterEach(cleanup);

function rect(el: Element, r: { left: number; top: number; width: number; height: number }) {
  vi.spyOn(el, 'getBoundingClientRect').mockReturnValue({
    ...r,
    right: r.left + r.width,
    bottom: r.top + r.height,
    x: r.left,
    y: r.top,
    toJSON: () => ({}),
  });
}

async function flush() {
  await act(async () => {
    await Promise.resolve();
  });
}

describe('files dropped on the window', () => {
  it('reach useFileDrop with their paths and device-pixel position until cleared', async () => {
    const { result } = renderHook(() => useFileDrop());
    await flush();
    act(() => emitForTest('drag-drop', { paths: ['/home/a/letter.pdf'], position: { x: 300, y: 120 } }));
    expect(result.current.drop).toEqual({ paths: ['/home/a/letter.pdf'], position: { x: 300, y: 120 } });
    act(() => result.current.clearDrop());
    expect(result.current.drop).toBeNull();
  });

  it('an audio file dropped on the audio zone goes to the zone alone; other drops go on', async () => {
    const onFileDrop = vi.fn();
    const { result } = renderHook(() => useFileDrop());
    render(
      <AudioDropZone onFileDrop={onFileDrop}>
        <p>Session</p>
      </AudioDropZone>,
    );
    const zone = document.querySelector('[data-audio-drop-zone]')!;
    rect(zone, { left: 0, top: 0, width: 200, height: 100 });
    vi.stubGlobal('devicePixelRatio', 2);
    await flush();

    // highlighted while files are dragged over it (device pixels 2× the page's)
    act(() => emitForTest('drag-over', { position: { x: 300, y: 150 } }));
    expect(zone.getAttribute('data-drag-over')).toBe('true');
    expect(screen.getByText('Drop an audio file to transcribe it')).toBeTruthy();
    act(() => emitForTest('drag-over', { position: { x: 500, y: 150 } }));
    expect(zone.getAttribute('data-drag-over')).toBeNull();

    act(() =>
      emitForTest('drag-drop', { paths: ['/a/notes.txt', '/a/talk.MP3', '/a/b.wav'], position: { x: 100, y: 100 } }),
    );
    expect(onFileDrop).toHaveBeenCalledWith('/a/talk.MP3');
    expect(result.current.drop).toBeNull();

    act(() => emitForTest('drag-drop', { paths: ['/a/letter.pdf'], position: { x: 100, y: 100 } }));
    expect(onFileDrop).toHaveBeenCalledTimes(1);
    expect(result.current.drop?.paths).toEqual(['/a/letter.pdf']);

    act(() => emitForTest('drag-drop', { paths: ['/a/talk.mp3'], position: { x: 900, y: 100 } }));
    expect(onFileDrop).toHaveBeenCalledTimes(1);
    expect(result.current.drop?.paths).toEqual(['/a/talk.mp3']);
    vi.unstubAllGlobals();
  });

  it('a disabled audio zone takes no drops', async () => {
    const onFileDrop = vi.fn();
    const { result } = renderHook(() => useFileDrop());
    render(
      <AudioDropZone onFileDrop={onFileDrop} disabled>
        <p>Session</p>
      </AudioDropZone>,
    );
    rect(document.querySelector('[data-audio-drop-zone]')!, { left: 0, top: 0, width: 200, height: 100 });
    await flush();
    act(() => emitForTest('drag-drop', { paths: ['/a/talk.mp3'], position: { x: 10, y: 10 } }));
    expect(onFileDrop).not.toHaveBeenCalled();
    expect(result.current.drop?.paths).toEqual(['/a/talk.mp3']);
  });

  it('finds the journal entry under a drop position', () => {
    render(
      <div data-tracking-entry="entry-7">
        <span>Physio visit</span>
      </div>,
    );
    const span = screen.getByText('Physio visit');
    vi.stubGlobal('devicePixelRatio', 2);
    const at = vi
      .spyOn(document, 'elementFromPoint')
      .mockImplementation((x, y) => (x === 50 && y === 20 ? span : document.body));
    expect(trackingEntryAtPoint({ x: 100, y: 40 })).toBe('entry-7');
    expect(trackingEntryAtPoint({ x: 50, y: 20 })).toBeNull();
    vi.stubGlobal('devicePixelRatio', 0);
    expect(trackingEntryAtPoint({ x: 50, y: 20 })).toBe('entry-7');
    at.mockRestore();
    vi.unstubAllGlobals();
  });
});
