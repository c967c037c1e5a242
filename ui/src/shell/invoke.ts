import { transport } from './transport';

// Calls a command of the back end (an application command such as "get_vault_index") or of the
// shell ("<plugin>:<command>", e.g. "dialog:open"). The promise rejects with the error value
// as sent: an object {type, message} or a plain text.
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return transport().call(cmd, args) as Promise<T>;
}
