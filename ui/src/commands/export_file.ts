import type { Args, Result } from './map.gen';
import { call } from './call';

export function readExportFile(args: Args<'read_export_file'>): Promise<Result<'read_export_file'>> {
  return call('read_export_file', args);
}
