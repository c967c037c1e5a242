import { Dialogs } from './dialogs';

// What the desktop shell itself would answer for the calls the page makes of it ("<plugin>:<op>"),
// so that code under test can use the same bridge as in the program.

export const productName = 'Mavrel Vuvod';
export const productVersion = '0.3.11';

export interface ShellCall {
  cmd: string;
  args: Record<string, unknown>;
}

export function isShellCommand(cmd: string): boolean {
  return cmd.includes(':');
}

function joinPaths(parts: unknown): string {
  const list = Array.isArray(parts) ? parts.filter((p): p is string => typeof p === 'string') : [];
  return list
    .join('/')
    .replace(/\/{2,}/g, '/')
    .replace(/(.)\/$/, '$1');
}

// The answer of one shell call; a rejection for anything the page is not granted.
export function answerShellCall(
  cmd: string,
  args: Record<string, unknown>,
  dialogs: Dialogs,
  log: ShellCall[],
): Promise<unknown> {
  log.push({ cmd, args });
  if (Dialogs.handles(cmd)) return Promise.resolve(dialogs.show(cmd, args));
  switch (cmd) {
    case 'app:name':
      return Promise.resolve(productName);
    case 'app:version':
      return Promise.resolve(productVersion);
    case 'event:listen':
      return Promise.resolve(args.handler ?? null);
    case 'event:unlisten':
    case 'opener:open_url':
    case 'opener:reveal_item_in_dir':
    case 'opener:open_path':
    case 'shell:open':
    case 'process:restart':
      return Promise.resolve(null);
    case 'path:join':
      return Promise.resolve(joinPaths(args.paths));
    default:
      return Promise.reject(`Command ${cmd} not allowed by ACL`);
  }
}
