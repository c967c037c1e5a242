import { Plus, Star } from 'lucide-react';
import { Button } from '../components/Button';
import { cn } from '../foundation/cn';
import type { LibraryManagerActions, LibraryWorkingCopy, ModelProfileOption } from './libraryTypes';
import { matchesAny, searchNeedle, sortByName } from './listRules';
import { PipelineEditorPane } from './PipelineEditorPane';
import { SearchField } from './SearchField';

export interface PipelinesTabProps {
  library: LibraryWorkingCopy;
  actions: LibraryManagerActions;
  modelProfileOptions: readonly ModelProfileOption[];
  search: string;
  onSearch: (text: string) => void;
  setEditingPipelineId: (id: string | null) => void;
  helpOpen: boolean;
  onToggleHelp: () => void;
}

// "Pipelines": the list of pipelines beside the editor of the selected one.
export function PipelinesTab(props: PipelinesTabProps) {
  const { library, actions } = props;
  const needle = searchNeedle(props.search);
  const shown = sortByName(library.pipelines).filter((p) => matchesAny(needle, p.name, p.description));
  const selected = library.pipelines.find((p) => p.id === library.editingPipelineId) ?? null;
  return (
    <div className="flex min-h-0 gap-4">
      <div className="flex w-64 shrink-0 flex-col gap-2">
        <div className="flex items-center gap-2">
          <h3 className="flex-1 text-sm font-semibold text-slate-900">Pipelines ({shown.length})</h3>
          <Button size="sm" variant="primary" onClick={actions.addPipeline}>
            <Plus aria-hidden="true" className="h-3.5 w-3.5" />
            Add
          </Button>
        </div>
        <SearchField value={props.search} onChange={props.onSearch} placeholder="Search..." />
        {shown.length === 0 && (
          <p className="text-xs text-slate-500">
            {needle
              ? `No pipelines matching "${props.search.trim()}".`
              : 'No pipelines yet. Click "Add" to create one.'}
          </p>
        )}
        <ul className="flex flex-col gap-1">
          {shown.map((p) => {
            const isSelected = p.id === library.editingPipelineId;
            return (
              <li key={p.id}>
                <button
                  type="button"
                  aria-pressed={isSelected}
                  onClick={() => props.setEditingPipelineId(isSelected ? null : p.id)}
                  className={cn(
                    'flex w-full flex-col rounded-md border px-2 py-1.5 text-left focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500',
                    isSelected ? 'border-blue-300 bg-blue-50' : 'border-slate-200 hover:bg-slate-50',
                  )}
                >
                  <span className="flex items-center gap-1 text-sm font-medium text-slate-900">
                    <span className="truncate">{p.name}</span>
                    {p.starred && (
                      <Star aria-label="Starred" className="h-3.5 w-3.5 shrink-0 fill-amber-400 text-amber-500" />
                    )}
                  </span>
                  <span className="text-[11px] text-slate-500">
                    {p.steps.length} step{p.steps.length === 1 ? '' : 's'}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      </div>
      <div className="min-w-0 flex-1">
        {selected ? (
          <PipelineEditorPane
            pipeline={selected}
            categories={library.categories}
            modelProfileOptions={props.modelProfileOptions}
            actions={actions}
            helpOpen={props.helpOpen}
            onToggleHelp={props.onToggleHelp}
          />
        ) : (
          <div className="flex flex-col gap-1 p-6 text-center text-sm text-slate-500">
            <p className="font-medium text-slate-700">Select a pipeline to edit, or create a new one.</p>
            <p className="text-xs">
              Pipelines run multiple LLM steps in sequence. Each step can use a different model and prompt. Use{' '}
              {'{{snippet_name}}'} in prompts to reference snippets (including term lists).
            </p>
          </div>
        )}
      </div>
    </div>
  );
}
