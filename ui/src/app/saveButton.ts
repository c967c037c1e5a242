import type { SaveState } from './types';

export interface SaveButtonLook {
  label: string;
  className: string;
}

// The report's save button: its text and colour follow the save state and whether the text belongs
// to a report already in the vault (an update) or not (a new save).
export function saveButtonLook(saveState: SaveState, hasOpenReport: boolean): SaveButtonLook {
  if (saveState === 'saving') return { label: 'Saving...', className: 'bg-slate-500 text-white' };
  if (saveState === 'saved') return { label: 'Saved!', className: 'bg-emerald-700 text-white' };
  if (hasOpenReport) return { label: 'Update Report', className: 'bg-amber-700 text-white hover:bg-amber-800' };
  return { label: 'Save to Vuvod', className: 'bg-emerald-700 text-white hover:bg-emerald-800' };
}

// A report's file name as shown in badges: without a final ".md".
export function reportBadgeName(filename: string): string {
  return filename.endsWith('.md') ? filename.slice(0, -3) : filename;
}
