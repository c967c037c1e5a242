import { startCall } from './startup';
import { answerAddress, bytesCaller } from './transport';

// Calls a command of the back end (an application command such as "get_vault_index") or of the
// shell ("<plugin>:<command>", e.g. "dialog:open"). The promise rejects with the error value
// as sent: an object {type, message} or a plain text. During the page's start a call may be
// answered by the same call sent ahead, or wait until the first rows are painted (startup.ts).
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return startCall(cmd, args) as Promise<T>;
}

// As invoke, but resolves with the bytes of the answer's envelope, unread (see Transport.callBytes);
// undefined where the transport answers values only.
export function invokeBytes(
  cmd: string,
  args: Record<string, unknown> = {},
): Promise<ReadableStream<Uint8Array>> | undefined {
  return bytesCaller()?.(cmd, args);
}

// The address from which a worker of the page fetches the command's answer envelope itself (see
// Transport.addressOf); undefined where the transport has none for it.
export function invokeAddress(cmd: string, args: Record<string, unknown> = {}): string | undefined {
  return answerAddress(cmd, args);
}
