import { afterEach, describe, expect, it, vi } from 'vitest';
import { alert, confirm, getVersion, invoke, listen, path, restart, setTransport } from './index';
import { emitForTest } from './event';
import { webkitTransport, type Transport } from './transport';

type Call = { cmd: string; args: Record<string, unknown> };

function fake(answer: (c: Call) => Promise<unknown>): { calls: Call[]; t: Transport } {
  const calls: Call[] = [];
  return {
    calls,
    t: {
      call(cmd, args) {
        const c = { cmd, args };
        calls.push(c);
        return answer(c);
      },
    },
  };
}

afterEach(() => setTransport(undefined));

describe('invoke', () => {
  it('passes name and arguments and resolves with the result', async () => {
    const { calls, t } = fake(async () => ({ persons: [] }));
    setTransport(t);
    await expect(invoke('get_vault_index', { vaultPath: null })).resolves.toEqual({ persons: [] });
    expect(calls).toEqual([{ cmd: 'get_vault_index', args: { vaultPath: null } }]);
  });

  it('rejects with both error forms unchanged', async () => {
    const body = { type: 'ReportNotFound', message: 'r.md' };
    setTransport(fake(async (c) => Promise.reject(c.cmd === 'a' ? body : 'Command b not found')).t);
    await expect(invoke('a')).rejects.toEqual(body);
    await expect(invoke('b')).rejects.toBe('Command b not found');
  });
});

describe('webkit transport', () => {
  it('decodes the envelope of the message handler', async () => {
    const posted: string[] = [];
    const t = webkitTransport({
      postMessage: async (m: string) => {
        posted.push(m);
        const { cmd } = JSON.parse(m);
        return cmd === 'ok'
          ? '{"ok":true,"value":"é😀\\u2028"}'
          : '{"ok":false,"error":"Command x:y not allowed by ACL"}';
      },
    });
    await expect(t.call('ok', { a: 1 })).resolves.toBe('é😀\u2028');
    await expect(t.call('bad', {})).rejects.toBe('Command x:y not allowed by ACL');
    expect(JSON.parse(posted[0])).toEqual({ cmd: 'ok', args: { a: 1 } });
  });

  it('posts a recording as its bytes to the page origin and decodes the envelope of the answer', async () => {
    const seen: { url: string; init?: RequestInit }[] = [];
    const answers = [
      { ok: true, value: '/tmp/mavrel_recording_1.webm' },
      { ok: false, error: { type: 'ValidationError', message: 'Invalid audio file extension: a/b' } },
    ];
    vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
      seen.push({ url, init });
      return new Response(JSON.stringify(answers[seen.length - 1]));
    });
    try {
      const t = webkitTransport({ postMessage: async () => '{"ok":true,"value":null}' });
      const audio = new Blob([new Uint8Array([0, 1, 255])]);
      await expect(t.sendRecording?.(audio, 'webm')).resolves.toBe('/tmp/mavrel_recording_1.webm');
      expect(seen[0].url).toBe('/__mv/temp-audio?extension=webm');
      expect(seen[0].init?.method).toBe('POST');
      expect(new Uint8Array(seen[0].init?.body as ArrayBuffer)).toEqual(new Uint8Array([0, 1, 255]));
      await expect(t.sendRecording?.(audio, 'a/b')).rejects.toEqual(answers[1].error);
      expect(seen[1].url).toBe('/__mv/temp-audio?extension=a%2Fb');
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('posts a large recording in parts of at most 4 MiB, each appended to the first', async () => {
    const seen: { url: string; size: number }[] = [];
    vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
      seen.push({ url, size: (init?.body as ArrayBuffer).byteLength });
      return new Response(JSON.stringify({ ok: true, value: '/tmp/mavrel_live_1.webm' }));
    });
    try {
      const t = webkitTransport({ postMessage: async () => '{"ok":true,"value":null}' });
      const limit = 4 * 1024 * 1024;
      await expect(t.sendRecording?.(new Blob([new Uint8Array(2 * limit + 3)]), 'webm')).resolves.toBe(
        '/tmp/mavrel_live_1.webm',
      );
      const appended = '/__mv/temp-audio?path=%2Ftmp%2Fmavrel_live_1.webm';
      expect(seen).toEqual([
        { url: '/__mv/temp-audio?extension=webm', size: limit },
        { url: appended, size: limit },
        { url: appended, size: 3 },
      ]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('answers as bytes', () => {
  it("hands on a large read's body from the page origin piece by piece, and another command's answer whole", async () => {
    const urls: string[] = [];
    const pieces = ['{"ok":true,"value":[{"datetime":', '"2026-03-05"}]}'].map((p) => new TextEncoder().encode(p));
    vi.stubGlobal('fetch', async (url: string) => {
      urls.push(url);
      return new Response(
        new ReadableStream({
          start(c) {
            for (const p of pieces) c.enqueue(p);
            c.close();
          },
        }),
      );
    });
    const read = async (s: ReadableStream<Uint8Array>) => {
      const got: string[] = [];
      for (const reader = s.getReader(); ;) {
        const { done, value } = await reader.read();
        if (done) return got;
        got.push(new TextDecoder().decode(value));
      }
    };
    try {
      const posted: string[] = [];
      const t = webkitTransport({
        postMessage: async (m: string) => {
          posted.push(m);
          return '{"ok":false,"error":"Command x not found"}';
        },
      });
      const body = await t.callBytes!('list_appointments', { vaultPath: null });
      expect(await read(body)).toEqual(['{"ok":true,"value":[{"datetime":', '"2026-03-05"}]}']);
      expect(decodeURIComponent(urls[0])).toMatch(
        /^\/__mv\/call\?call=\{"cmd":"list_appointments","args":\{"vaultPath":null\}\}&n=\d+$/,
      );
      expect(await read(await t.callBytes!('x', {}))).toEqual(['{"ok":false,"error":"Command x not found"}']);
      expect(posted).toEqual(['{"cmd":"x","args":{}}']);
      expect(urls).toHaveLength(1);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("names a large read's address on the page's origin for a worker to fetch, and none for other messages", () => {
    vi.stubGlobal('location', new URL('mvpage://app/index.html'));
    const t = webkitTransport({ postMessage: async () => '{"ok":true,"value":null}' });
    const first = t.addressOf!('list_appointments', { vaultPath: null });
    const second = t.addressOf!('list_appointments', { vaultPath: null });
    expect(first).toBeDefined();
    const url = new URL(first!);
    expect(`${url.protocol}//${url.host}${url.pathname}`).toBe('mvpage://app/__mv/call');
    expect(url.searchParams.get('call')).toBe('{"cmd":"list_appointments","args":{"vaultPath":null}}');
    // Each ask has an address of its own, which no cache answers for another.
    expect(second).not.toBe(first);
    expect(t.addressOf!('get_cases', { patient: 'Doe' })).toBeUndefined();
    expect(t.addressOf!('list_appointments', { vaultPath: 'x'.repeat(4000) })).toBeUndefined();
    vi.unstubAllGlobals();
  });
});

describe('shell helpers', () => {
  it('call the granted shell commands', async () => {
    const { calls, t } = fake(async (c) => (c.cmd === 'app:version' ? '0.3.11' : c.cmd === 'path:join' ? 'a/b' : null));
    setTransport(t);
    expect(await getVersion()).toBe('0.3.11');
    expect(await path.join('a', 'b')).toBe('a/b');
    await restart();
    expect(calls.map((c) => c.cmd)).toEqual(['app:version', 'path:join', 'process:restart']);
    expect(calls[1].args).toEqual({ paths: ['a', 'b'] });
  });

  it('confirm waits for the answer and alert does not', async () => {
    let release!: (v: unknown) => void;
    const { calls, t } = fake((c) =>
      c.cmd === 'dialog:confirm' ? new Promise((r) => (release = r)) : new Promise(() => {}),
    );
    setTransport(t);
    expect(alert('saved')).toBeUndefined();
    expect(calls[0]).toEqual({ cmd: 'dialog:message', args: { message: 'saved' } });
    const answer = confirm('Delete?');
    expect(answer).toBeInstanceOf(Promise);
    release(true);
    await expect(answer).resolves.toBe(true);
  });

  it('confirm answers false when the box cannot be shown', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    setTransport(fake(async () => Promise.reject('Command dialog:confirm not allowed by ACL')).t);
    await expect(confirm('Delete?')).resolves.toBe(false);
  });
});

describe('events', () => {
  it('delivers events to listeners until they stop listening', async () => {
    const { calls, t } = fake(async () => null);
    setTransport(t);
    const seen: unknown[] = [];
    const stop = await listen<{ n: number }>('report-generation-updated', (e) => seen.push(e.payload));
    emitForTest('report-generation-updated', { n: 1 });
    emitForTest('cloud-ready', null);
    stop();
    emitForTest('report-generation-updated', { n: 2 });
    expect(seen).toEqual([{ n: 1 }]);
    expect(calls.map((c) => c.cmd)).toEqual(['event:listen', 'event:unlisten']);
  });

  it('does not keep a listener the shell refused', async () => {
    setTransport(fake(async () => Promise.reject('Command event:listen not allowed by ACL')).t);
    const seen: unknown[] = [];
    await expect(listen('x', (e) => seen.push(e))).rejects.toMatch('not allowed');
    emitForTest('x', 1);
    expect(seen).toEqual([]);
  });
});
