import { invoke } from './invoke';

// Joins path parts with the platform's separator and normalises the result.
export function join(...paths: string[]): Promise<string> {
  return invoke('path:join', { paths });
}
