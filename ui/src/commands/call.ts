import { invoke } from '../shell';
import type { Args, CommandName, Result } from './map.gen';

// Calls an application command with its argument object; both the arguments and the answer
// have the types the back end's table declares for that command (map.gen.ts).
export function call<C extends CommandName>(cmd: C, args: Args<C>): Promise<Result<C>> {
  return invoke<Result<C>>(cmd, args as Record<string, unknown>);
}
