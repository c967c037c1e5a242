import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { hostSignalLimitMs } from './waitLimits';

// A private credential store for the host: its own D-Bus session bus with an unlocked
// gnome-keyring whose data lives in the test's root. The back end stores API keys and the
// cloud key there exactly as on a desktop; nothing reaches the user's own keyring.

export interface SecretService {
  // DBUS_SESSION_BUS_ADDRESS for the host.
  readonly address: string;
  stop(): Promise<void>;
}

const sessionConfig = '/usr/share/dbus-1/session.conf';

function which(program: string): boolean {
  return spawnSync('sh', ['-c', `command -v ${program}`], { stdio: 'ignore' }).status === 0;
}

export function secretServiceAvailable(): boolean {
  return existsSync(sessionConfig) && which('dbus-daemon') && which('gnome-keyring-daemon') && which('dbus-send');
}

function ended(p: ChildProcess): Promise<void> {
  if (p.exitCode !== null || p.signalCode !== null) return Promise.resolve();
  return new Promise((r) => p.once('exit', () => r()));
}

async function stopProcess(p: ChildProcess): Promise<void> {
  const done = ended(p);
  p.kill('SIGTERM');
  const timer = setTimeout(() => p.kill('SIGKILL'), 3000);
  await done;
  clearTimeout(timer);
}

function secretsOwned(env: Record<string, string>): boolean {
  const r = spawnSync(
    'dbus-send',
    [
      '--session',
      '--print-reply',
      '--dest=org.freedesktop.DBus',
      '/',
      'org.freedesktop.DBus.NameHasOwner',
      'string:org.freedesktop.secrets',
    ],
    { env, encoding: 'utf8' },
  );
  return r.status === 0 && r.stdout.includes('boolean true');
}

// `env` holds the private HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR of the test's root.
export async function startSecretService(env: Record<string, string>): Promise<SecretService> {
  const socket = join(env.XDG_RUNTIME_DIR, 'bus');
  const bus = spawn(
    'dbus-daemon',
    [`--config-file=${sessionConfig}`, '--nofork', '--print-address=1', `--address=unix:path=${socket}`],
    {
      env,
      stdio: ['ignore', 'pipe', 'pipe'],
    },
  );
  const address = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: bus.stdout });
    lines.once('line', (l) => {
      lines.close();
      resolve(l.trim());
    });
    bus.once('exit', (code) => reject(new Error(`dbus-daemon ended (code ${code})`)));
  });
  const busEnv = { ...env, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env: busEnv,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  keyring.stdin.end('test-password');
  // A test process that ends without its afterAll takes the daemons with it.
  const onExit = () => {
    keyring.kill('SIGKILL');
    bus.kill('SIGKILL');
  };
  process.once('exit', onExit);
  const stop = async () => {
    process.off('exit', onExit);
    await stopProcess(keyring);
    await stopProcess(bus);
  };
  // The keyring owns its bus name once it serves; the limit is the suites' shared one.
  const end = Date.now() + hostSignalLimitMs;
  do {
    if (secretsOwned(busEnv)) return { address, stop };
    await new Promise((r) => setTimeout(r, 50));
  } while (Date.now() < end);
  await stop();
  throw new Error('the private keyring did not start');
}
