import { useState, type KeyboardEvent } from 'react';
import { Check, Pencil, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';

export interface ProfessionTypeRowProps {
  value: string;
  onRename: (newName: string) => void;
  onDelete: () => void;
}

// One profession type, editable in place.
export function ProfessionTypeRow({ value, onRename, onDelete }: ProfessionTypeRowProps) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(value);
  const save = () => {
    const next = text.trim();
    if (next && next !== value) onRename(next);
    setEditing(false);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      save();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      setText(value);
      setEditing(false);
    }
  };
  return (
    <div className="flex items-center gap-2 rounded-lg border border-slate-200 px-3 py-2">
      {editing ? (
        <input
          type="text"
          aria-label="Profession type"
          autoFocus
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKey}
          className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1 text-sm"
        />
      ) : (
        <span className="flex-1 text-sm text-slate-900">{value}</span>
      )}
      <IconButton
        title={editing ? 'Save' : 'Edit'}
        onClick={() => {
          if (editing) save();
          else {
            setText(value);
            setEditing(true);
          }
        }}
      >
        {editing ? <Check aria-hidden="true" className="h-4 w-4" /> : <Pencil aria-hidden="true" className="h-4 w-4" />}
      </IconButton>
      <IconButton title="Delete profession type" onClick={onDelete}>
        <Trash2 aria-hidden="true" className="h-4 w-4" />
      </IconButton>
    </div>
  );
}
