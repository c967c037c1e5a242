import { useState, type KeyboardEvent } from 'react';
import { Check, Pencil, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';

export interface CategoryRowProps {
  category: string;
  description: string | undefined;
  usage: string;
  onRename: (newName: string) => void;
  onDescribe: (description: string) => void;
  onDelete: () => void;
}

// One category label with its usage note, editable in place.
export function CategoryRow({ category, description, usage, onRename, onDescribe, onDelete }: CategoryRowProps) {
  const [editing, setEditing] = useState(false);
  const [label, setLabel] = useState(category);
  const [text, setText] = useState(description ?? '');

  const startEditing = () => {
    setLabel(category);
    setText(description ?? '');
    setEditing(true);
  };
  const save = () => {
    const next = label.trim().toLowerCase();
    if (next && next !== category) onRename(next);
    onDescribe(text.trim());
    setEditing(false);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      save();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      setLabel(category);
      setText(description ?? '');
      setEditing(false);
    }
  };

  return (
    <div className="rounded-lg border border-slate-200 p-3" data-testid={`category-${category}`}>
      <div className="flex items-center gap-2">
        {editing ? (
          <input
            type="text"
            aria-label="Category name"
            autoFocus
            value={label}
            onChange={(e) => setLabel(e.target.value)}
            onKeyDown={onKey}
            className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1 text-sm"
          />
        ) : (
          <span className="flex-1 font-medium text-slate-900">{category}</span>
        )}
        <span className="text-xs text-slate-500">{usage}</span>
        <IconButton title={editing ? 'Save' : 'Edit'} onClick={editing ? save : startEditing}>
          {editing ? <Check aria-hidden="true" className="h-4 w-4" /> : <Pencil aria-hidden="true" className="h-4 w-4" />}
        </IconButton>
        <IconButton title="Delete category" onClick={onDelete}>
          <Trash2 aria-hidden="true" className="h-4 w-4" />
        </IconButton>
      </div>
      {editing ? (
        <input
          type="text"
          aria-label="Category description"
          value={text}
          placeholder="What is this category for?"
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKey}
          className="mt-2 w-full rounded-md border border-slate-300 px-2 py-1 text-xs"
        />
      ) : (
        description && <p className="mt-1 text-xs text-slate-600">{description}</p>
      )}
    </div>
  );
}
