import { invoke } from '../shell';
import type { Args, CommandName } from './map.gen';

// Calls an application command with its argument object. The result type is the wrapper's:
// the back end's table knows the arguments of every command, the wrappers declare what the
// bodies answer.
export function call<C extends CommandName, R>(cmd: C, args: Args<C>): Promise<R> {
  return invoke<R>(cmd, args as Record<string, unknown>);
}
