import { startCall } from './startup';

// Calls a command of the back end (an application command such as "get_vault_index") or of the
// shell ("<plugin>:<command>", e.g. "dialog:open"). The promise rejects with the error value
// as sent: an object {type, message} or a plain text. During the page's start a call may be
// answered by the same call sent ahead, or wait until the first rows are painted (startup.ts).
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return startCall(cmd, args) as Promise<T>;
}
