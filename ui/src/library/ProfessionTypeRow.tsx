import { InlineEditButtons } from './InlineEditButtons';
import { InlineNameField } from './InlineNameField';
import { useInlineEdit } from './useInlineEdit';

export interface ProfessionTypeRowProps {
  value: string;
  onRename: (newName: string) => void;
  onDelete: () => void;
}

// One profession type, editable in place.
export function ProfessionTypeRow({ value, onRename, onDelete }: ProfessionTypeRowProps) {
  const edit = useInlineEdit(
    () => value,
    (text) => {
      const next = text.trim();
      if (next && next !== value) onRename(next);
    },
  );
  return (
    <div className="flex items-center gap-2 rounded-lg border border-slate-200 px-3 py-2">
      <InlineNameField
        editing={edit.editing}
        label="Profession type"
        value={value}
        draft={edit.draft}
        textClassName="text-sm text-slate-900"
        onChange={edit.setDraft}
        onKeyDown={edit.onKeyDown}
      />
      <InlineEditButtons
        editing={edit.editing}
        deleteTitle="Delete profession type"
        onStart={edit.start}
        onSave={edit.save}
        onDelete={onDelete}
      />
    </div>
  );
}
