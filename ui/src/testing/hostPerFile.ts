import { afterAll, beforeAll, beforeEach } from 'vitest';
import { startHost, type Host, type StartHostOptions } from './host';
import { hookLimitMs } from './waitLimits';

export interface HostSuite {
  // The running host (from beforeAll on).
  readonly host: Host;
  // The test file's own empty vault folder.
  readonly vaultPath: string;
}

// One host per test file: started before the file's first test on a private home and vault,
// installed as the page's transport, stopped after its last test. Queued dialog answers and
// recorded dialogs are cleared before each test.
export function hostPerFile(options: StartHostOptions | (() => StartHostOptions) = {}): HostSuite {
  let current: Host | undefined;
  beforeAll(async () => {
    current = await startHost(typeof options === 'function' ? options() : options);
  }, hookLimitMs);
  afterAll(async () => {
    await current?.stop();
    current = undefined;
  }, hookLimitMs);
  beforeEach(() => current?.dialogs.reset());
  const running = (): Host => {
    if (!current) throw new Error('the host runs only inside the tests of the file that called hostPerFile()');
    return current;
  };
  return {
    get host() {
      return running();
    },
    get vaultPath() {
      return running().vaultPath;
    },
  };
}
