import { useMemo, useState } from 'react';
import { ArrowDown, ArrowUp, X } from 'lucide-react';
import { IconButton, SearchableSelect } from '../components';
import { CategoryPills } from './CategoryPills';
import { libraryOptions } from './libraryOptions';
import type { ComposerBlock, PickableItem } from './types';

export interface PromptComposerProps {
  snippets: PickableItem[];
  templates: PickableItem[];
  categories: string[];
  blocks: ComposerBlock[];
  onChangeBlocks: (blocks: ComposerBlock[]) => void;
  onToggleSnippetStarred?: (id: string) => void;
  onToggleTemplateStarred?: (id: string) => void;
}

function newBlockId(): string {
  return globalThis.crypto.randomUUID();
}

// Builds a report prompt from library pieces: an ordered list of blocks, each pointing at a
// template or a snippet.
export function PromptComposer({
  snippets,
  templates,
  categories,
  blocks,
  onChangeBlocks,
  onToggleSnippetStarred,
  onToggleTemplateStarred,
}: PromptComposerProps) {
  const [filter, setFilter] = useState<string | null>(null);
  const withFavourites = Boolean(onToggleSnippetStarred || onToggleTemplateStarred);

  const { options, starredValues } = useMemo(
    () =>
      libraryOptions(
        [
          { items: templates, prefix: 'tpl:', group: 'Templates' },
          { items: snippets, prefix: 'snp:', group: 'Snippets' },
        ],
        filter,
        withFavourites,
      ),
    [templates, snippets, filter, withFavourites],
  );

  const nameOf = (block: ComposerBlock): string | null => {
    const list = block.sourceType === 'template' ? templates : snippets;
    return list.find((item) => item.id === block.sourceId)?.name ?? null;
  };

  const move = (index: number, by: -1 | 1) => {
    const to = index + by;
    if (to < 0 || to >= blocks.length) return;
    const next = blocks.slice();
    [next[index], next[to]] = [next[to], next[index]];
    onChangeBlocks(next);
  };

  const add = (value: string) => {
    if (!value) return;
    const sourceType = value.startsWith('tpl:') ? 'template' : 'snippet';
    onChangeBlocks([...blocks, { id: newBlockId(), sourceType, sourceId: value.slice(4) }]);
  };

  const toggleStar = (value: string) => {
    const id = value.slice(4);
    if (value.startsWith('tpl:')) onToggleTemplateStarred?.(id);
    else onToggleSnippetStarred?.(id);
  };

  return (
    <div className="flex flex-col gap-2">
      {blocks.length === 0 ? (
        <p className="rounded border border-dashed border-slate-300 px-2 py-3 text-center text-xs text-slate-500">
          Add blocks to compose your prompt
        </p>
      ) : (
        <ol className="flex flex-col gap-1" aria-label="Prompt blocks">
          {blocks.map((block, i) => {
            const name = nameOf(block);
            return (
              <li
                key={block.id}
                className="flex items-center gap-1.5 rounded border border-slate-200 bg-white px-1.5 py-1 text-xs"
              >
                <span className="w-4 shrink-0 text-right tabular-nums text-slate-500">{i + 1}</span>
                <span
                  className={
                    block.sourceType === 'template'
                      ? 'shrink-0 rounded bg-indigo-50 px-1 text-[10px] font-medium uppercase text-indigo-700'
                      : 'shrink-0 rounded bg-emerald-50 px-1 text-[10px] font-medium uppercase text-emerald-700'
                  }
                >
                  {block.sourceType === 'template' ? 'Template' : 'Snippet'}
                </span>
                <span
                  className={
                    name === null
                      ? 'min-w-0 flex-1 truncate italic text-slate-400'
                      : 'min-w-0 flex-1 truncate text-slate-800'
                  }
                >
                  {name ?? (block.sourceType === 'template' ? '(deleted template)' : '(deleted snippet)')}
                </span>
                <IconButton
                  variant="plain"
                  title="Move up"
                  disabled={i === 0}
                  onClick={() => move(i, -1)}
                  className="rounded p-0.5 text-slate-500 hover:bg-slate-100 disabled:opacity-30"
                >
                  <ArrowUp className="h-3.5 w-3.5" />
                </IconButton>
                <IconButton
                  variant="plain"
                  title="Move down"
                  disabled={i === blocks.length - 1}
                  onClick={() => move(i, 1)}
                  className="rounded p-0.5 text-slate-500 hover:bg-slate-100 disabled:opacity-30"
                >
                  <ArrowDown className="h-3.5 w-3.5" />
                </IconButton>
                <IconButton
                  variant="plain"
                  title="Remove"
                  onClick={() => onChangeBlocks(blocks.filter((b) => b.id !== block.id))}
                  className="rounded p-0.5 text-slate-500 hover:bg-red-50 hover:text-red-600"
                >
                  <X className="h-3.5 w-3.5" />
                </IconButton>
              </li>
            );
          })}
        </ol>
      )}
      <CategoryPills categories={categories} value={filter} onChange={setFilter} />
      <SearchableSelect
        options={options}
        value=""
        onChange={add}
        placeholder="Add a block..."
        resetAfterSelect
        starredValues={withFavourites ? starredValues : undefined}
        onToggleStar={withFavourites ? toggleStar : undefined}
      />
    </div>
  );
}
