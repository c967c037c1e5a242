import { cn } from '../foundation/cn';
import { contextNoteOrder, type ContextNoteKey } from './useContextNotes';

export interface ContextNotesBoxProps {
  toggles: Record<ContextNoteKey, boolean>;
  texts: Record<ContextNoteKey, string | null>;
  arbodienstName: string | null;
  setToggle: (key: ContextNoteKey, on: boolean) => void;
}

// Five checkboxes choosing which notes of the vault go along with the prompt. A note without text
// cannot be ticked.
export function ContextNotesBox({ toggles, texts, arbodienstName, setToggle }: ContextNotesBoxProps) {
  return (
    <fieldset className="rounded-md border border-slate-200 px-2.5 pb-2 pt-1">
      <legend className="px-1 text-[11px] font-semibold uppercase tracking-wide text-slate-500">Context notes</legend>
      <div className="flex flex-col gap-1">
        {contextNoteOrder.map(({ key, label }) => {
          const present = texts[key] !== null;
          let text = label;
          if (key === 'arbodienst' && present && arbodienstName) text += ` (${arbodienstName})`;
          if (!present) text += ' (none present)';
          return (
            <label
              key={key}
              className={cn(
                'flex items-center gap-2 text-xs',
                present ? 'cursor-pointer text-slate-700' : 'cursor-not-allowed text-slate-400',
              )}
            >
              <input
                type="checkbox"
                className="h-3.5 w-3.5 rounded border-slate-300 accent-blue-600"
                disabled={!present}
                checked={present && toggles[key]}
                onChange={(e) => setToggle(key, e.target.checked)}
              />
              <span className="truncate">{text}</span>
            </label>
          );
        })}
      </div>
    </fieldset>
  );
}
