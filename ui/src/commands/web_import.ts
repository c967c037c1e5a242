import type { Args, Result } from './map.gen';
import { call } from './call';

export function fetchUrlText(args: Args<'fetch_url_text'>): Promise<Result<'fetch_url_text'>> {
  return call('fetch_url_text', args);
}
