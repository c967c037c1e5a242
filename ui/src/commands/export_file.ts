import type { Args } from './map.gen';
import { call } from './call';

export function readExportFile(args: Args<'read_export_file'>): Promise<string> {
  return call('read_export_file', args);
}
