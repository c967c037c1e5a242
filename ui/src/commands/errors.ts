import { errorKinds, type ErrorKind } from './map.gen';

type StructuredKind = 'ApiError' | 'FrontmatterInvalidYaml' | 'FrontmatterSchemaMismatch';

// The error of a command body, as the back end sends it: {type, message}. Three kinds carry
// an object in `message`; every other kind carries a text.
export type MavrelError =
  | { type: 'ApiError'; message: { provider: string; status: number; message: string } }
  | { type: 'FrontmatterInvalidYaml'; message: { path: string; message: string } }
  | { type: 'FrontmatterSchemaMismatch'; message: { path: string; field: string } }
  | { type: Exclude<ErrorKind, StructuredKind>; message: string };

// What a command call rejects with: a body's error, or a plain text when the arguments could
// not be read or the command is unknown.
export type CommandError = MavrelError | string;

const kinds: ReadonlySet<string> = new Set(errorKinds);

export function isMavrelError(e: unknown): e is MavrelError {
  if (typeof e !== 'object' || e === null) return false;
  const { type, message } = e as { type?: unknown; message?: unknown };
  if (typeof type !== 'string' || !kinds.has(type)) return false;
  if (type === 'ApiError' || type === 'FrontmatterInvalidYaml' || type === 'FrontmatterSchemaMismatch') {
    return typeof message === 'object' && message !== null;
  }
  return typeof message === 'string';
}

export { errorKinds };
export type { ErrorKind };
