import type { Args } from './map.gen';
import { call } from './call';

export function fetchUrlText(args: Args<'fetch_url_text'>): Promise<string> {
  return call('fetch_url_text', args);
}
