import type { LibraryDocumentText, SettingsDocumentText } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function loadSettings(args: Args<'load_settings'>): Promise<SettingsDocumentText | null> {
  return call('load_settings', args);
}

export function saveSettings(args: Args<'save_settings'>): Promise<null> {
  return call('save_settings', args);
}

export function loadLibrary(args: Args<'load_library'>): Promise<LibraryDocumentText | null> {
  return call('load_library', args);
}

export function saveLibrary(args: Args<'save_library'>): Promise<null> {
  return call('save_library', args);
}

export function writeExportFile(args: Args<'write_export_file'>): Promise<null> {
  return call('write_export_file', args);
}
