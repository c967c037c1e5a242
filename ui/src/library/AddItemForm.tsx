import { useState } from 'react';
import { Plus } from 'lucide-react';
import { Button } from '../components/Button';

export interface AddItemFormProps {
  placeholder: string;
  onAdd: (text: string) => void;
}

// An input with "Add" (also Enter): a non-blank value is handed on and the input cleared.
export function AddItemForm({ placeholder, onAdd }: AddItemFormProps) {
  const [value, setValue] = useState('');
  return (
    <form
      className="flex gap-2"
      onSubmit={(e) => {
        e.preventDefault();
        if (value.trim() === '') return;
        onAdd(value);
        setValue('');
      }}
    >
      <input
        type="text"
        aria-label={placeholder}
        value={value}
        placeholder={placeholder}
        onChange={(e) => setValue(e.target.value)}
        className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1.5 text-sm"
      />
      <Button size="sm" type="submit">
        <Plus aria-hidden="true" className="h-3.5 w-3.5" />
        Add
      </Button>
    </form>
  );
}
