import { invoke } from '../shell';
import type { Args, CommandName, Result } from './map.gen';
import { sharedRead } from './sharedReads';

// Calls an application command with its argument object; both the arguments and the answer
// have the types the back end's table declares for that command (map.gen.ts). Called from a
// view's read (a lease of sharedReads.ts), the answer is shared with every view asking the same.
export function call<C extends CommandName>(cmd: C, args: Args<C>): Promise<Result<C>> {
  return sharedRead(cmd, args, () => invoke<Result<C>>(cmd, args));
}
