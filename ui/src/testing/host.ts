import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { bytesStream, setTransport, type Transport } from '../shell';
import { emitForTest } from '../shell/event';
import { Dialogs } from './dialogs';
import { secretServiceAvailable, startSecretService, type SecretService } from './secretService';
import { answerShellCall, isShellCommand, type ShellCall } from './shellStandIns';
import { hostCallLimitMs, hostSignalLimitMs } from './waitLimits';

// The folder the program keeps its data in, under XDG_DATA_HOME; the default vault is its
// "reports" folder.
const appDataFolder = 'com.torvexa.mavrel-vault';

export interface HostEvent {
  event: string;
  payload: unknown;
}

export interface StartHostOptions {
  // More environment for the host (e.g. MAVREL_SIDECAR_BASE for a fake cloud service).
  env?: Record<string, string>;
  // Install the host as the page's transport (default true).
  install?: boolean;
  // How long one command may take before the call fails (default: the suites' shared limit,
  // 30 s on an idle machine's scale).
  callTimeoutMs?: number;
  // A private keyring for the credential commands (default: when dbus-daemon and
  // gnome-keyring-daemon are installed). Without it they fail as on a desktop without one.
  secrets?: boolean;
}

export interface Host {
  // The private root holding home, data, cache, runtime and temporary folders.
  readonly root: string;
  // An empty vault folder for the test, created at start.
  readonly vaultPath: string;
  // The vault the back end uses when a command gets no vaultPath.
  readonly defaultVaultPath: string;
  readonly env: Readonly<Record<string, string>>;
  readonly dialogs: Dialogs;
  // Every call the page made of the shell itself (dialogs included), in order.
  readonly shellCalls: ShellCall[];
  // Every event the host sent, in order.
  readonly events: HostEvent[];
  readonly transport: Transport;
  // Calls a command of the host directly (as the page's invoke would).
  call<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  // Resolves with the first event (already seen or still to come) that matches.
  waitForEvent<T = unknown>(event: string, match?: (payload: T) => boolean, timeoutMs?: number): Promise<T>;
  // Resolves once the next `count` calls of `cmd` the page makes through its transport (from now
  // on) have been answered and what the page chained on those answers has run: the signal that
  // a load has been applied, or deliberately dropped.
  answered(cmd: string, count?: number, timeoutMs?: number): Promise<void>;
  // Ends the host process and starts a new one on the same home, vault and keyring (what a
  // user sees after restarting the program).
  restart(): Promise<void>;
  // Ends the host (waiting for calls in flight), uninstalls the transport, removes the root.
  stop(): Promise<void>;
}

// The built host: $MV_BUILD_DIR (default: the repository's build folder).
export function hostBinary(): string {
  const here = dirname(fileURLToPath(import.meta.url));
  const build = process.env.MV_BUILD_DIR ?? resolve(here, '../../../build');
  const candidates = [join(build, 'src/host/mavrel-vuvod-host'), join(build, 'mavrel-vuvod-host')];
  const found = candidates.find((c) => existsSync(c));
  if (!found) {
    throw new Error(`mavrel-vuvod-host not found in ${build} (build the C++ tree first, or set MV_BUILD_DIR)`);
  }
  return found;
}

interface Pending {
  resolve(v: unknown): void;
  reject(e: unknown): void;
  timer: ReturnType<typeof setTimeout>;
}

interface Process {
  call(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  end(): Promise<void>;
}

interface AnswerWaiter {
  cmd: string;
  // Calls still to be made before this waiter counts answers.
  left: number;
  settled: Promise<unknown>[];
  done(all: Promise<unknown>[]): void;
}

interface Waiter {
  event: string;
  match(payload: unknown): boolean;
  resolve(payload: unknown): void;
}

export async function startHost(options: StartHostOptions = {}): Promise<Host> {
  const binary = hostBinary();
  const root = await mkdtemp(join(tmpdir(), 'mv-host-'));
  const dirs = {
    HOME: join(root, 'home'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_RUNTIME_DIR: join(root, 'runtime'),
    TMPDIR: join(root, 'tmp'),
  };
  for (const d of Object.values(dirs)) await mkdir(d, { recursive: true });
  await chmod(dirs.XDG_RUNTIME_DIR, 0o700);
  const vaultPath = join(root, 'vault');
  await mkdir(vaultPath);
  const defaultVaultPath = join(dirs.XDG_DATA_HOME, appDataFolder, 'reports');

  const env: Record<string, string> = { PATH: process.env.PATH ?? '/usr/bin:/bin', LANG: 'C.UTF-8', ...dirs };
  let secrets: SecretService | undefined;
  if (options.secrets ?? secretServiceAvailable()) {
    secrets = await startSecretService(env);
    env.DBUS_SESSION_BUS_ADDRESS = secrets.address;
  }
  Object.assign(env, options.env);

  const events: HostEvent[] = [];
  const waiters: Waiter[] = [];
  const shellCalls: ShellCall[] = [];
  const dialogs = new Dialogs();
  const timeout = options.callTimeoutMs ?? hostCallLimitMs;

  const onEvent = (e: HostEvent) => {
    events.push(e);
    for (const w of [...waiters]) {
      if (w.event === e.event && w.match(e.payload)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(e.payload);
      }
    }
    emitForTest(e.event, e.payload);
  };

  const launch = (): Process => {
    const child: ChildProcessWithoutNullStreams = spawn(binary, ['--stdio'], { env, stdio: ['pipe', 'pipe', 'pipe'] });
    // A test process that ends without stopping the host takes it along.
    const onExit = () => child.kill('SIGKILL');
    process.once('exit', onExit);
    child.once('exit', () => process.off('exit', onExit));
    const pending = new Map<number, Pending>();
    let stderr = '';
    let nextId = 1;
    let ended: string | undefined;

    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk: string) => {
      stderr = (stderr + chunk).slice(-8000);
    });
    const failAll = (why: string) => {
      ended = why;
      for (const [id, p] of pending) {
        clearTimeout(p.timer);
        p.reject(new Error(`${why}${stderr ? `\nhost stderr:\n${stderr}` : ''}`));
        pending.delete(id);
      }
    };
    child.on('error', (e) => failAll(`the host could not be started: ${e.message}`));
    child.on('exit', (code, signal) => failAll(`the host ended (code ${code}, signal ${signal})`));

    const lines = createInterface({ input: child.stdout });
    lines.on('line', (line) => {
      if (line.trim() === '') return;
      let msg: { id?: unknown; ok?: unknown; err?: unknown; event?: unknown; payload?: unknown };
      try {
        msg = JSON.parse(line);
      } catch {
        console.error('[test host] unreadable line:', line);
        return;
      }
      if (typeof msg.event === 'string') {
        onEvent({ event: msg.event, payload: msg.payload ?? null });
        return;
      }
      const p = typeof msg.id === 'number' ? pending.get(msg.id) : undefined;
      if (!p) {
        console.error('[test host] answer without a call:', line);
        return;
      }
      pending.delete(msg.id as number);
      clearTimeout(p.timer);
      if ('ok' in msg) p.resolve(msg.ok);
      else p.reject(msg.err);
    });

    return {
      call(cmd, args) {
        if (ended) return Promise.reject(new Error(ended));
        const id = nextId++;
        return new Promise((resolvePromise, rejectPromise) => {
          const timer = setTimeout(() => {
            pending.delete(id);
            rejectPromise(new Error(`${cmd} had no answer within ${timeout} ms`));
          }, timeout);
          pending.set(id, { resolve: resolvePromise, reject: rejectPromise, timer });
          child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
        });
      },
      async end() {
        if (child.exitCode === null && child.signalCode === null) {
          const exited = new Promise<void>((r) => child.once('exit', () => r()));
          child.stdin.end();
          const killer = setTimeout(() => child.kill('SIGKILL'), 10_000);
          await exited;
          clearTimeout(killer);
        }
        lines.close();
      },
    };
  };

  let current = launch();
  const call = <T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> =>
    current.call(cmd, args) as Promise<T>;

  const answerWaiters: AnswerWaiter[] = [];
  const transport: Transport = {
    call(cmd, args) {
      if (isShellCommand(cmd)) return answerShellCall(cmd, args, dialogs, shellCalls);
      const answer = call(cmd, args);
      for (const w of [...answerWaiters]) {
        if (w.cmd !== cmd) continue;
        w.settled.push(
          answer.then(
            () => undefined,
            () => undefined,
          ),
        );
        if (--w.left === 0) {
          answerWaiters.splice(answerWaiters.indexOf(w), 1);
          w.done(w.settled);
        }
      }
      return answer;
    },
    // As the desktop program's transport answers a large read: the envelope's UTF-8 bytes.
    async callBytes(cmd, args) {
      const envelope = await transport.call(cmd, args).then(
        (value) => ({ ok: true, value }),
        (error: unknown) => ({ ok: false, error }),
      );
      return bytesStream(JSON.stringify(envelope));
    },
  };
  if (options.install !== false) setTransport(transport);

  const waitForEvent = <T>(
    event: string,
    match: (payload: T) => boolean = () => true,
    timeoutMs = hostSignalLimitMs,
  ): Promise<T> => {
    const seen = events.find((e) => e.event === event && match(e.payload as T));
    if (seen) return Promise.resolve(seen.payload as T);
    return new Promise<T>((resolvePromise, rejectPromise) => {
      const w: Waiter = {
        event,
        match: (p) => match(p as T),
        resolve: (p) => {
          clearTimeout(timer);
          resolvePromise(p as T);
        },
      };
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(w), 1);
        rejectPromise(new Error(`no "${event}" event within ${timeoutMs} ms`));
      }, timeoutMs);
      waiters.push(w);
    });
  };

  const answered = (cmd: string, count = 1, timeoutMs = hostSignalLimitMs): Promise<void> =>
    new Promise<void>((resolvePromise, rejectPromise) => {
      const timer = setTimeout(() => {
        answerWaiters.splice(answerWaiters.indexOf(w), 1);
        rejectPromise(new Error(`${count} call(s) of ${cmd} not answered within ${timeoutMs} ms`));
      }, timeoutMs);
      const w: AnswerWaiter = {
        cmd,
        left: count,
        settled: [],
        done: (all) => {
          clearTimeout(timer);
          // The page's own handlers of the answers run in the promise jobs queued with them; a
          // task queued after the last answer runs once they all have.
          void Promise.all(all).then(() => setTimeout(resolvePromise, 0));
        },
      };
      answerWaiters.push(w);
    });

  const restart = async (): Promise<void> => {
    await current.end();
    current = launch();
  };

  const stop = async (): Promise<void> => {
    if (options.install !== false) setTransport(undefined);
    await current.end();
    await secrets?.stop();
    await rm(root, { recursive: true, force: true });
  };

  return {
    root,
    vaultPath,
    defaultVaultPath,
    env,
    dialogs,
    shellCalls,
    events,
    transport,
    call,
    waitForEvent,
    answered,
    restart,
    stop,
  };
}
