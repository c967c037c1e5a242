import { Save, Trash2 } from 'lucide-react';

export interface InterruptedRecordingOfferProps {
  seconds: number;
  busy: boolean;
  error: string | null;
  onSave: () => void;
  onDiscard: () => void;
}

// "m:ss" of a whole number of seconds.
function minutesAndSeconds(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// The offer of a recording that was being made when the program closed.
export function InterruptedRecordingOffer({ seconds, busy, error, onSave, onDiscard }: InterruptedRecordingOfferProps) {
  return (
    <div
      role="alert"
      aria-label="Interrupted recording"
      className="flex w-full flex-wrap items-center gap-2 rounded-md border border-amber-300 bg-amber-50 px-2.5 py-1.5 text-xs text-amber-900"
    >
      <span className="min-w-0 flex-1">
        A recording of {minutesAndSeconds(seconds)} was interrupted when the program closed.
      </span>
      <button
        type="button"
        disabled={busy}
        onClick={onSave}
        className="inline-flex items-center gap-1 rounded-md border border-emerald-300 bg-white px-2 py-1 font-medium text-emerald-800 hover:bg-emerald-50 disabled:opacity-60"
      >
        <Save className="h-3.5 w-3.5" />
        Save to vault
      </button>
      <button
        type="button"
        disabled={busy}
        onClick={onDiscard}
        className="inline-flex items-center gap-1 rounded-md border border-slate-300 bg-white px-2 py-1 font-medium text-slate-700 hover:bg-slate-50 disabled:opacity-60"
      >
        <Trash2 className="h-3.5 w-3.5" />
        Discard
      </button>
      {error !== null && <span className="w-full text-red-700">{error}</span>}
    </div>
  );
}
