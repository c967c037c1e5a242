import type { NotesChoice, NotesContext } from './backgroundNotes';

export interface NotesContextChoiceProps {
  notes: NotesContext;
  choice: NotesChoice;
  onChange: (choice: NotesChoice) => void;
}

// Which background notes go with the question; a box only for notes that exist.
export function NotesContextChoice({ notes, choice, onChange }: NotesContextChoiceProps) {
  if (!notes.companyNotes && !notes.personNotes && !notes.agencyNotes) return null;
  const box = (key: keyof NotesChoice, label: string) => (
    <label className="flex items-center gap-1.5">
      <input type="checkbox" checked={choice[key]} onChange={(e) => onChange({ ...choice, [key]: e.target.checked })} />
      {label}
    </label>
  );
  return (
    <div className="flex flex-wrap items-center gap-3 text-xs text-slate-600">
      <span className="font-medium">Notes context:</span>
      {notes.companyNotes && box('company', `Company${notes.companyName ? ` (${notes.companyName})` : ''}`)}
      {notes.personNotes && box('person', 'Person')}
      {notes.agencyNotes && box('agency', `Arbodienst${notes.agencyName ? ` (${notes.agencyName})` : ''}`)}
    </div>
  );
}
