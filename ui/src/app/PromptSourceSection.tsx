import { useMemo } from 'react';
import { AlertTriangle, Cloud } from 'lucide-react';
import { SearchableSelect } from '../components';
import { cn } from '../foundation/cn';
import { writeStored } from '../foundation/storage';
import { storageKeys } from '../foundation/storageKeys';
import type { ActiveServerPrompt } from '../foundation/types';
import { CategoryPills } from './CategoryPills';
import { libraryOptions } from './libraryOptions';
import { PromptComposer } from './PromptComposer';
import type { ComposerBlock, PickableItem, PipelineLike, PromptMode } from './types';

export interface PromptSourceSectionProps {
  activeServerPrompt: ActiveServerPrompt | null;
  onClearServerPrompt?: () => void;
  serverPromptWarnings: string[];
  promptMode: PromptMode;
  setPromptMode: (mode: PromptMode) => void;
  templates: PickableItem[];
  pipelines: PipelineLike[];
  snippets: PickableItem[];
  categories: string[];
  selectedTemplateId: string;
  setSelectedTemplateId: (id: string) => void;
  selectedPipelineId: string | null;
  setSelectedPipelineId: (id: string | null) => void;
  selectedCategoryFilter: string | null;
  setSelectedCategoryFilter: (category: string | null) => void;
  onToggleTemplateStarred?: (id: string) => void;
  onTogglePipelineStarred?: (id: string) => void;
  onToggleSnippetStarred?: (id: string) => void;
  composerBlocks: ComposerBlock[];
  setComposerBlocks: (blocks: ComposerBlock[]) => void;
}

// Where the report prompt comes from: an active server prompt, a library template or pipeline,
// or blocks composed from library pieces.
export function PromptSourceSection(props: PromptSourceSectionProps) {
  const {
    activeServerPrompt,
    onClearServerPrompt,
    serverPromptWarnings,
    promptMode,
    setPromptMode,
    templates,
    pipelines,
    categories,
    selectedTemplateId,
    setSelectedTemplateId,
    selectedPipelineId,
    setSelectedPipelineId,
    selectedCategoryFilter,
    setSelectedCategoryFilter,
    onToggleTemplateStarred,
    onTogglePipelineStarred,
  } = props;
  const withFavourites = Boolean(onToggleTemplateStarred || onTogglePipelineStarred);

  const { options, starredValues } = useMemo(
    () =>
      libraryOptions(
        [
          { items: templates, prefix: 'tpl:', group: 'Templates' },
          {
            items: pipelines,
            prefix: 'pipe:',
            group: 'Pipelines',
            label: (p) => `${p.name} (${(p as PipelineLike).steps.length} steps)`,
          },
        ],
        selectedCategoryFilter,
        withFavourites,
      ),
    [templates, pipelines, selectedCategoryFilter, withFavourites],
  );

  const value = selectedPipelineId !== null ? `pipe:${selectedPipelineId}` : `tpl:${selectedTemplateId}`;

  const choose = (chosen: string) => {
    if (chosen.startsWith('pipe:')) {
      setSelectedPipelineId(chosen.slice(5));
    } else if (chosen.startsWith('tpl:')) {
      const id = chosen.slice(4);
      setSelectedPipelineId(null);
      setSelectedTemplateId(id);
      // Storage may be unavailable; the choice still holds for this session.
      writeStored(storageKeys.SELECTED_TEMPLATE, id);
    }
  };

  const toggleStar = (starred: string) => {
    if (starred.startsWith('pipe:')) onTogglePipelineStarred?.(starred.slice(5));
    else onToggleTemplateStarred?.(starred.slice(4));
  };

  const pill = (mode: PromptMode, label: string) => (
    <button
      type="button"
      aria-pressed={promptMode === mode}
      onClick={() => setPromptMode(mode)}
      className={cn(
        'flex-1 rounded px-2 py-1 text-xs font-medium transition-colors',
        promptMode === mode ? 'bg-white text-slate-900 shadow-sm' : 'text-slate-600 hover:text-slate-900',
      )}
    >
      {label}
    </button>
  );

  return (
    <section className="flex flex-col gap-2" aria-label="Prompt Source">
      <span className="text-[11px] font-semibold uppercase tracking-wide text-slate-500">Prompt Source</span>
      {activeServerPrompt && (
        <div className="rounded-md border border-violet-200 bg-violet-50 p-2 text-xs text-violet-900">
          <div className="flex items-center gap-1.5">
            <Cloud className="h-3.5 w-3.5 shrink-0" />
            <code className="min-w-0 flex-1 truncate font-mono">{activeServerPrompt.promptId}</code>
            {onClearServerPrompt && (
              <button
                type="button"
                onClick={onClearServerPrompt}
                title="Deactivate the Server Prompt and generate from local templates again"
                className="rounded border border-violet-300 bg-white px-1.5 py-0.5 text-[11px] hover:bg-violet-100"
              >
                Use local templates
              </button>
            )}
          </div>
          <p className="mt-1">
            Server Prompt active{activeServerPrompt.model ? ` (${activeServerPrompt.model})` : ''} — overrides the
            template selection below for Generate.
          </p>
          {serverPromptWarnings.map((w) => (
            <p key={w} className="mt-1 flex gap-1 text-amber-800">
              <AlertTriangle className="mt-0.5 h-3 w-3 shrink-0" />
              <span>{w}</span>
            </p>
          ))}
        </div>
      )}
      <div className="flex gap-0.5 rounded-md bg-slate-100 p-0.5" role="group" aria-label="Prompt mode">
        {pill('template', 'Templates')}
        {pill('composer', 'Compose')}
      </div>
      {promptMode === 'template' ? (
        <>
          <CategoryPills categories={categories} value={selectedCategoryFilter} onChange={setSelectedCategoryFilter} />
          <SearchableSelect
            options={options}
            value={value}
            onChange={choose}
            placeholder="Select template or pipeline..."
            starredValues={withFavourites ? starredValues : undefined}
            onToggleStar={withFavourites ? toggleStar : undefined}
          />
        </>
      ) : (
        <PromptComposer
          snippets={props.snippets}
          templates={templates}
          categories={categories}
          blocks={props.composerBlocks}
          onChangeBlocks={props.setComposerBlocks}
          onToggleSnippetStarred={props.onToggleSnippetStarred}
          onToggleTemplateStarred={onToggleTemplateStarred}
        />
      )}
    </section>
  );
}
