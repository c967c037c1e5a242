import { Check, Copy, Maximize2, Pencil, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';
import { MarkdownEditor } from '../components/MarkdownEditor';
import type { Extension } from '@codemirror/state';
import type { Snippet } from '../foundation/types';
import { CategoryChips } from './CategoryChips';
import { StarButton } from './StarButton';

export interface SnippetCardProps {
  snippet: Snippet;
  categories: readonly string[];
  isEditing: boolean;
  extensions: readonly Extension[];
  onUpdate: (fields: Partial<Snippet>) => void;
  onToggleEditing: () => void;
  onToggleStar: () => void;
  onCopy: () => void;
  onDelete: () => void;
  onToggleCategory: (category: string) => void;
  onExpand: () => void;
}

// One snippet: its name and {{name}} chip, buttons, and the editor while it is being edited.
export function SnippetCard(props: SnippetCardProps) {
  const { snippet, isEditing } = props;
  const cats = snippet.categories ?? [];
  return (
    <div className="rounded-lg border border-slate-200 p-3" data-testid={`snippet-${snippet.id}`}>
      <div className="flex items-center gap-2">
        <div className="flex min-w-0 flex-1 flex-wrap items-center gap-2">
          {isEditing ? (
            <input
              type="text"
              aria-label="Snippet name"
              value={snippet.name}
              placeholder="snippet-name"
              onChange={(e) => props.onUpdate({ name: e.target.value })}
              className="rounded-md border border-slate-300 px-2 py-1 font-mono text-sm"
            />
          ) : (
            <span className="truncate font-medium text-slate-900">{snippet.name}</span>
          )}
          <code className="rounded bg-slate-100 px-1.5 py-0.5 font-mono text-[11px] text-slate-600">{`{{${snippet.name}}}`}</code>
          {!isEditing &&
            cats.map((c) => (
              <span key={c} className="rounded-full bg-slate-100 px-2 py-0.5 text-[11px] text-slate-600">
                {c}
              </span>
            ))}
        </div>
        <StarButton starred={snippet.starred === true} onToggle={props.onToggleStar} />
        <IconButton title={isEditing ? 'Done editing' : 'Edit snippet'} onClick={props.onToggleEditing} isActive={isEditing}>
          {isEditing ? <Check aria-hidden="true" className="h-4 w-4" /> : <Pencil aria-hidden="true" className="h-4 w-4" />}
        </IconButton>
        <IconButton title="Duplicate snippet" onClick={props.onCopy}>
          <Copy aria-hidden="true" className="h-4 w-4" />
        </IconButton>
        {isEditing && (
          <IconButton title="Expand editor" onClick={props.onExpand}>
            <Maximize2 aria-hidden="true" className="h-4 w-4" />
          </IconButton>
        )}
        <IconButton title="Delete snippet" onClick={props.onDelete}>
          <Trash2 aria-hidden="true" className="h-4 w-4" />
        </IconButton>
      </div>
      {isEditing && (
        <div className="mt-3 flex flex-col gap-3">
          {props.categories.length > 0 && (
            <div className="flex items-center gap-2 text-xs">
              <span className="text-slate-500">Categories:</span>
              <CategoryChips categories={props.categories} selected={cats} onToggle={props.onToggleCategory} />
            </div>
          )}
          <div className="rounded-md border border-slate-200 bg-slate-50 p-2 text-xs">
            <label className="flex items-center gap-2">
              <input
                type="checkbox"
                checked={snippet.sessionDocument === true}
                onChange={(e) => props.onUpdate({ sessionDocument: e.target.checked })}
              />
              Generate as its own session document
            </label>
            {snippet.sessionDocument && (
              <div className="mt-2 grid grid-cols-2 gap-2">
                <label className="flex flex-col gap-1">
                  <span className="text-slate-600">Document type</span>
                  <input
                    type="text"
                    value={snippet.sessionDocumentType ?? ''}
                    placeholder={snippet.name || 'e.g. fml'}
                    onChange={(e) => props.onUpdate({ sessionDocumentType: e.target.value })}
                    className="rounded-md border border-slate-300 px-2 py-1"
                  />
                </label>
                <label className="flex flex-col gap-1">
                  <span className="text-slate-600">Display name</span>
                  <input
                    type="text"
                    value={snippet.sessionDocumentLabel ?? ''}
                    placeholder={snippet.name || 'e.g. FML'}
                    onChange={(e) => props.onUpdate({ sessionDocumentLabel: e.target.value })}
                    className="rounded-md border border-slate-300 px-2 py-1"
                  />
                </label>
              </div>
            )}
          </div>
          <MarkdownEditor
            value={snippet.content}
            onChange={(content) => props.onUpdate({ content })}
            height={150}
            variant="inline"
            showOutline
            extraExtensions={props.extensions}
            ariaLabel="Snippet content"
          />
        </div>
      )}
    </div>
  );
}
