import type { Args, Result } from './map.gen';
import { call } from './call';

export function loadSettings(args: Args<'load_settings'>): Promise<Result<'load_settings'>> {
  return call('load_settings', args);
}

export function saveSettings(args: Args<'save_settings'>): Promise<Result<'save_settings'>> {
  return call('save_settings', args);
}

export function loadLibrary(args: Args<'load_library'>): Promise<Result<'load_library'>> {
  return call('load_library', args);
}

export function saveLibrary(args: Args<'save_library'>): Promise<Result<'save_library'>> {
  return call('save_library', args);
}

export function writeExportFile(args: Args<'write_export_file'>): Promise<Result<'write_export_file'>> {
  return call('write_export_file', args);
}
