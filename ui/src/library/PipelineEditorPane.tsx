import { useState } from 'react';
import { Copy, Plus, Trash2 } from 'lucide-react';
import { Button } from '../components/Button';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { IconButton } from '../components/IconButton';
import type { Pipeline } from '../foundation/types';
import { CategoryChips } from './CategoryChips';
import type { LibraryManagerActions, ModelProfileOption } from './libraryTypes';
import { PipelineHelp } from './PipelineHelp';
import { PipelineStepEditor } from './PipelineStepEditor';
import { StarButton } from './StarButton';

export interface PipelineEditorPaneProps {
  pipeline: Pipeline;
  categories: readonly string[];
  modelProfileOptions: readonly ModelProfileOption[];
  actions: LibraryManagerActions;
  helpOpen: boolean;
  onToggleHelp: () => void;
}

// The editing area of the selected pipeline.
export function PipelineEditorPane({
  pipeline,
  categories,
  modelProfileOptions,
  actions,
  helpOpen,
  onToggleHelp,
}: PipelineEditorPaneProps) {
  const [confirmDelete, setConfirmDelete] = useState(false);
  return (
    <div className="flex flex-col gap-3">
      <PipelineHelp open={helpOpen} onToggle={onToggleHelp} />
      <div className="flex items-center gap-2">
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <input
            type="text"
            aria-label="Pipeline name"
            value={pipeline.name}
            placeholder="Pipeline name"
            onChange={(e) => actions.updatePipeline(pipeline.id, { name: e.target.value })}
            className="rounded-md border border-slate-300 px-2 py-1.5 text-sm font-medium"
          />
          <input
            type="text"
            aria-label="Pipeline description"
            value={pipeline.description ?? ''}
            placeholder="Description (optional)"
            onChange={(e) => actions.updatePipeline(pipeline.id, { description: e.target.value })}
            className="rounded-md border border-slate-300 px-2 py-1.5 text-xs"
          />
        </div>
        <StarButton
          starred={pipeline.starred === true}
          onToggle={() => void actions.togglePipelineStarred(pipeline.id)}
        />
        <IconButton title="Duplicate pipeline" onClick={() => actions.copyPipeline(pipeline.id)}>
          <Copy aria-hidden="true" className="h-4 w-4" />
        </IconButton>
        <IconButton title="Delete pipeline" onClick={() => setConfirmDelete(true)}>
          <Trash2 aria-hidden="true" className="h-4 w-4" />
        </IconButton>
      </div>
      {categories.length > 0 && (
        <CategoryChips
          categories={categories}
          selected={pipeline.categories ?? []}
          onToggle={(c) => actions.togglePipelineCategory(pipeline.id, c)}
        />
      )}
      <div className="flex items-center gap-2">
        <h4 className="flex-1 text-sm font-semibold text-slate-900">Steps ({pipeline.steps.length})</h4>
        <Button size="sm" onClick={() => actions.addPipelineStep(pipeline.id)}>
          <Plus aria-hidden="true" className="h-3.5 w-3.5" />
          Add Step
        </Button>
      </div>
      {pipeline.steps.map((step, index) => (
        <PipelineStepEditor
          key={step.id}
          step={step}
          index={index}
          totalSteps={pipeline.steps.length}
          modelProfileOptions={modelProfileOptions}
          onUpdate={(fields) => actions.updatePipelineStep(pipeline.id, step.id, fields)}
          onDelete={() => actions.deletePipelineStep(pipeline.id, step.id)}
          onMove={(direction) => actions.movePipelineStep(pipeline.id, step.id, direction)}
        />
      ))}
      <ConfirmDialog
        isOpen={confirmDelete}
        title="Delete Pipeline"
        message={`Delete "${pipeline.name}"? This cannot be undone.`}
        variant="danger"
        confirmLabel="Confirm"
        onConfirm={() => {
          actions.deletePipeline(pipeline.id);
          setConfirmDelete(false);
        }}
        onCancel={() => setConfirmDelete(false)}
      />
    </div>
  );
}
