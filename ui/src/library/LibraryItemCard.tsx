import type { ReactNode } from 'react';
import { Check, Copy, Maximize2, Pencil, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';
import { cn } from '../foundation/cn';
import { CategoryChips } from './CategoryChips';
import { StarButton } from './StarButton';

export interface LibraryItemCardProps {
  testId: string;
  // Lower-case kind of item, used in the button titles ("Edit snippet", "Delete template").
  noun: string;
  name: string;
  nameLabel: string;
  namePlaceholder: string;
  monospaceName?: boolean;
  categories: readonly string[];
  selectedCategories: readonly string[];
  starred: boolean;
  isEditing: boolean;
  onRename: (name: string) => void;
  onToggleEditing: () => void;
  onToggleStar: () => void;
  onCopy: () => void;
  onDelete: () => void;
  onToggleCategory: (category: string) => void;
  onExpand: () => void;
  // The item's own editing body, shown below the category chips while it is edited.
  children: ReactNode;
}

// A named library item referenced by {{name}}: its header with the buttons, and while it is
// edited the category chips followed by the item's own fields.
export function LibraryItemCard(props: LibraryItemCardProps) {
  const { name, noun, isEditing, selectedCategories } = props;
  return (
    <div className="rounded-lg border border-slate-200 p-3" data-testid={props.testId}>
      <div className="flex items-center gap-2">
        <div className="flex min-w-0 flex-1 flex-wrap items-center gap-2">
          {isEditing ? (
            <input
              type="text"
              aria-label={props.nameLabel}
              value={name}
              placeholder={props.namePlaceholder}
              onChange={(e) => props.onRename(e.target.value)}
              className={cn(
                'rounded-md border border-slate-300 px-2 py-1 text-sm',
                props.monospaceName === true && 'font-mono',
              )}
            />
          ) : (
            <span className="truncate font-medium text-slate-900">{name}</span>
          )}
          <code className="rounded bg-slate-100 px-1.5 py-0.5 font-mono text-[11px] text-slate-600">{`{{${name}}}`}</code>
          {!isEditing &&
            selectedCategories.map((c) => (
              <span key={c} className="rounded-full bg-slate-100 px-2 py-0.5 text-[11px] text-slate-600">
                {c}
              </span>
            ))}
        </div>
        <StarButton starred={props.starred} onToggle={props.onToggleStar} />
        <IconButton
          title={isEditing ? 'Done editing' : `Edit ${noun}`}
          onClick={props.onToggleEditing}
          isActive={isEditing}
        >
          {isEditing ? (
            <Check aria-hidden="true" className="h-4 w-4" />
          ) : (
            <Pencil aria-hidden="true" className="h-4 w-4" />
          )}
        </IconButton>
        <IconButton title={`Duplicate ${noun}`} onClick={props.onCopy}>
          <Copy aria-hidden="true" className="h-4 w-4" />
        </IconButton>
        {isEditing && (
          <IconButton title="Expand editor" onClick={props.onExpand}>
            <Maximize2 aria-hidden="true" className="h-4 w-4" />
          </IconButton>
        )}
        <IconButton title={`Delete ${noun}`} onClick={props.onDelete}>
          <Trash2 aria-hidden="true" className="h-4 w-4" />
        </IconButton>
      </div>
      {isEditing && (
        <div className="mt-3 flex flex-col gap-3">
          {props.categories.length > 0 && (
            <div className="flex items-center gap-2 text-xs">
              <span className="text-slate-500">Categories:</span>
              <CategoryChips
                categories={props.categories}
                selected={selectedCategories}
                onToggle={props.onToggleCategory}
              />
            </div>
          )}
          {props.children}
        </div>
      )}
    </div>
  );
}
