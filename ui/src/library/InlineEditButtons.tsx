import { Check, Pencil, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';

export interface InlineEditButtonsProps {
  editing: boolean;
  deleteTitle: string;
  onStart: () => void;
  onSave: () => void;
  onDelete: () => void;
}

// The Edit/Save toggle and the delete button of a row edited in place.
export function InlineEditButtons({ editing, deleteTitle, onStart, onSave, onDelete }: InlineEditButtonsProps) {
  return (
    <>
      <IconButton title={editing ? 'Save' : 'Edit'} onClick={editing ? onSave : onStart}>
        {editing ? <Check aria-hidden="true" className="h-4 w-4" /> : <Pencil aria-hidden="true" className="h-4 w-4" />}
      </IconButton>
      <IconButton title={deleteTitle} onClick={onDelete}>
        <Trash2 aria-hidden="true" className="h-4 w-4" />
      </IconButton>
    </>
  );
}
