import { InlineEditButtons } from './InlineEditButtons';
import { InlineNameField } from './InlineNameField';
import { useInlineEdit } from './useInlineEdit';

export interface CategoryRowProps {
  category: string;
  description: string | undefined;
  usage: string;
  onRename: (newName: string) => void;
  // Called after a rename with the category's label as it now reads.
  onDescribe: (category: string, description: string) => void;
  onDelete: () => void;
}

interface CategoryDraft {
  label: string;
  text: string;
}

// One category label with its usage note, editable in place.
export function CategoryRow({ category, description, usage, onRename, onDescribe, onDelete }: CategoryRowProps) {
  const edit = useInlineEdit<CategoryDraft>(
    () => ({ label: category, text: description ?? '' }),
    ({ label, text }) => {
      const next = label.trim().toLowerCase();
      const renamed = next !== '' && next !== category;
      if (renamed) onRename(next);
      onDescribe(renamed ? next : category, text.trim());
    },
  );
  const { editing, draft } = edit;

  return (
    <div className="rounded-lg border border-slate-200 p-3" data-testid={`category-${category}`}>
      <div className="flex items-center gap-2">
        <InlineNameField
          editing={editing}
          label="Category name"
          value={category}
          draft={draft.label}
          textClassName="font-medium text-slate-900"
          onChange={(label) => edit.setDraft({ ...draft, label })}
          onKeyDown={edit.onKeyDown}
        />
        <span className="text-xs text-slate-500">{usage}</span>
        <InlineEditButtons
          editing={editing}
          deleteTitle="Delete category"
          onStart={edit.start}
          onSave={edit.save}
          onDelete={onDelete}
        />
      </div>
      {editing ? (
        <input
          type="text"
          aria-label="Category description"
          value={draft.text}
          placeholder="What is this category for?"
          onChange={(e) => edit.setDraft({ ...draft, text: e.target.value })}
          onKeyDown={edit.onKeyDown}
          className="mt-2 w-full rounded-md border border-slate-300 px-2 py-1 text-xs"
        />
      ) : (
        description && <p className="mt-1 text-xs text-slate-600">{description}</p>
      )}
    </div>
  );
}
