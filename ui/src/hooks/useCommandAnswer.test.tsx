// @vitest-environment happy-dom
import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useCommandAnswer, type CommandAnswerOptions } from './useCommandAnswer';

// Answers handed out by the test: each load waits until the test settles it.
function answers() {
  const pending: { key: string; settle: (value: string | Error) => void }[] = [];
  const load = (key: string) => () =>
    new Promise<string>((resolve, reject) =>
      pending.push({ key, settle: (v) => (v instanceof Error ? reject(v) : resolve(v)) }),
    );
  const settle = async (key: string, value: string | Error) => {
    const i = pending.findIndex((p) => p.key === key);
    if (i < 0) throw new Error(`no load pending for ${key}`);
    const [p] = pending.splice(i, 1);
    await act(async () => p?.settle(value));
  };
  return { load, settle };
}

function mount(options: CommandAnswerOptions = {}) {
  const a = answers();
  const initialProps: { k: string | null } = { k: 'a' };
  const hook = renderHook(({ k }: { k: string | null }) => useCommandAnswer(k, a.load(k ?? ''), options), {
    initialProps,
  });
  return { ...a, ...hook };
}

describe('a command answer', () => {
  it('drops an answer for a key left, even when the key comes back, and lets go of it on a null key', async () => {
    const { result, rerender, settle } = mount();
    rerender({ k: 'b' });
    rerender({ k: 'a' });
    await settle('a', 'old');
    expect(result.current).toMatchObject({ value: undefined, loading: true });
    await settle('a', 'A');
    await settle('b', 'B');
    expect(result.current).toMatchObject({ value: 'A', loading: false });
    rerender({ k: null });
    expect(result.current).toMatchObject({ value: undefined, loading: false });
  });

  it.each([
    ['without keep', {}, [undefined, undefined]],
    ['with keep', { keep: true }, ['A', 'A']],
  ])('%s: the answer while another key is read, and after that read fails', async (_, options, seen) => {
    const { result, rerender, settle } = mount(options);
    await settle('a', 'A');
    rerender({ k: 'b' });
    expect(result.current.value).toBe(seen[0]);
    await settle('b', new Error('gone'));
    expect(result.current.value).toBe(seen[1]);
    expect(result.current.error).toEqual(new Error('gone'));
  });

  it('keeps the answer in hand while reloading, and changes it in place on update', async () => {
    const { result, settle } = mount();
    await settle('a', 'A');
    act(() => result.current.reload());
    expect(result.current).toMatchObject({ value: 'A', loading: true });
    act(() => result.current.update((v) => `${v}+`));
    expect(result.current.value).toBe('A+');
    await settle('a', 'A2');
    await waitFor(() => expect(result.current).toMatchObject({ value: 'A2', loading: false }));
  });

  it('a waited reload resolves once its answer is in hand, or once its key is left', async () => {
    const { result, rerender, settle } = mount();
    await settle('a', 'A');
    let done = false;
    act(() => void result.current.reloaded().then(() => (done = true)));
    await act(async () => {});
    expect(done).toBe(false);
    await settle('a', 'A2');
    await waitFor(() => expect(done).toBe(true));
    expect(result.current.value).toBe('A2');

    let left = false;
    act(() => void result.current.reloaded().then(() => (left = true)));
    rerender({ k: 'b' });
    await waitFor(() => expect(left).toBe(true));
  });
});
