import { useMemo } from 'react';
import { Plus } from 'lucide-react';
import { Button } from '../components/Button';
import type { LibraryManagerActions, LibraryWorkingCopy } from './libraryTypes';
import { matchesAny, searchNeedle, sortByName } from './listRules';
import { placeholderExtensions } from './editorExtensions';
import { SearchField } from './SearchField';
import { SnippetCard } from './SnippetCard';
import { TabHeading } from './TabHeading';

export interface SnippetsTabProps {
  library: LibraryWorkingCopy;
  actions: LibraryManagerActions;
  search: string;
  onSearch: (text: string) => void;
  setEditingSnippetId: (id: string | null) => void;
  onExpand: (id: string) => void;
}

// "Snippets": reusable text blocks inserted by {{name}}.
export function SnippetsTab({ library, actions, search, onSearch, setEditingSnippetId, onExpand }: SnippetsTabProps) {
  const needle = searchNeedle(search);
  const shown = sortByName(library.snippets).filter((s) => matchesAny(needle, s.name, s.content));
  const extensions = useMemo(
    () => placeholderExtensions(library.snippets, library.templates),
    [library.snippets, library.templates],
  );
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-start gap-3">
        <TabHeading title="System Snippets" className="flex-1">
          Reusable text blocks for templates. Use {'{{snippet_name}}'} in templates.
        </TabHeading>
        <Button size="sm" variant="primary" onClick={actions.addSnippet}>
          <Plus aria-hidden="true" className="h-3.5 w-3.5" />
          Add Snippet
        </Button>
      </div>
      <SearchField value={search} onChange={onSearch} placeholder="Search snippets..." />
      {shown.length === 0 && (
        <p className="text-xs text-slate-500">
          {needle ? `No snippets matching "${search.trim()}".` : 'No snippets yet. Click "Add Snippet" to create one.'}
        </p>
      )}
      {shown.map((snippet) => {
        const editing = library.editingSnippetId === snippet.id;
        return (
          <SnippetCard
            key={snippet.id}
            snippet={snippet}
            categories={library.categories}
            isEditing={editing}
            extensions={extensions}
            onUpdate={(fields) => actions.updateSnippet(snippet.id, fields)}
            onToggleEditing={() => setEditingSnippetId(editing ? null : snippet.id)}
            onToggleStar={() => void actions.toggleSnippetStarred(snippet.id)}
            onCopy={() => actions.copySnippet(snippet.id)}
            onDelete={() => actions.deleteSnippet(snippet.id)}
            onToggleCategory={(c) => actions.toggleSnippetCategory(snippet.id, c)}
            onExpand={() => onExpand(snippet.id)}
          />
        );
      })}
    </div>
  );
}
