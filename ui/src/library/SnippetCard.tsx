import type { Extension } from '@codemirror/state';
import { MarkdownEditor } from '../components/MarkdownEditor';
import type { Snippet } from '../foundation/types';
import { LabeledTextInput } from './LabeledTextInput';
import { LibraryItemCard } from './LibraryItemCard';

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
  const { snippet } = props;
  return (
    <LibraryItemCard
      testId={`snippet-${snippet.id}`}
      noun="snippet"
      name={snippet.name}
      nameLabel="Snippet name"
      namePlaceholder="snippet-name"
      monospaceName
      categories={props.categories}
      selectedCategories={snippet.categories ?? []}
      starred={snippet.starred === true}
      isEditing={props.isEditing}
      onRename={(name) => props.onUpdate({ name })}
      onToggleEditing={props.onToggleEditing}
      onToggleStar={props.onToggleStar}
      onCopy={props.onCopy}
      onDelete={props.onDelete}
      onToggleCategory={props.onToggleCategory}
      onExpand={props.onExpand}
    >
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
            <LabeledTextInput
              label="Document type"
              value={snippet.sessionDocumentType ?? ''}
              placeholder={snippet.name || 'e.g. fml'}
              onChange={(sessionDocumentType) => props.onUpdate({ sessionDocumentType })}
            />
            <LabeledTextInput
              label="Display name"
              value={snippet.sessionDocumentLabel ?? ''}
              placeholder={snippet.name || 'e.g. FML'}
              onChange={(sessionDocumentLabel) => props.onUpdate({ sessionDocumentLabel })}
            />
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
    </LibraryItemCard>
  );
}
