import { useState } from 'react';
import { ChevronDown, ChevronRight, ChevronUp, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';
import { SearchableSelect } from '../components/SearchableSelect';
import type { PipelineStep } from '../foundation/types';
import { LabeledTextInput } from './LabeledTextInput';
import type { ModelProfileOption, StepMove } from './libraryTypes';
import { StepPromptField } from './StepPromptField';

export interface PipelineStepEditorProps {
  step: PipelineStep;
  index: number;
  totalSteps: number;
  modelProfileOptions: readonly ModelProfileOption[];
  onUpdate: (fields: Partial<PipelineStep>) => void;
  onDelete: () => void;
  onMove: (direction: StepMove) => void;
}

// An optional text field of a step: an emptied input removes the field rather than storing "".
function optionalText(value: string): string | undefined {
  return value === '' ? undefined : value;
}

const stepLabelClass = 'font-medium text-slate-700';

// The editor of one pipeline step; its header folds the body.
export function PipelineStepEditor({
  step,
  index,
  totalSteps,
  modelProfileOptions,
  onUpdate,
  onDelete,
  onMove,
}: PipelineStepEditorProps) {
  const [expanded, setExpanded] = useState(true);
  const only = totalSteps <= 1;
  return (
    <div className="rounded-lg border border-slate-200" data-testid={`pipeline-step-${index}`}>
      <div
        role="presentation"
        className="flex cursor-pointer items-center gap-1 border-b border-slate-100 px-2 py-1.5"
        onClick={() => setExpanded((e) => !e)}
      >
        <IconButton
          variant="plain"
          expanded={expanded}
          label={expanded ? 'Collapse step' : 'Expand step'}
          onClick={(e) => {
            e.stopPropagation();
            setExpanded((x) => !x);
          }}
          className="flex"
        >
          {expanded ? (
            <ChevronDown aria-hidden="true" className="h-3.5 w-3.5 text-slate-500" />
          ) : (
            <ChevronRight aria-hidden="true" className="h-3.5 w-3.5 text-slate-500" />
          )}
        </IconButton>
        <span role="presentation" onClick={(e) => e.stopPropagation()} className="flex">
          <IconButton title="Move up" disabled={index === 0} onClick={() => onMove('up')}>
            <ChevronUp aria-hidden="true" className="h-4 w-4" />
          </IconButton>
          <IconButton title="Move down" disabled={index >= totalSteps - 1} onClick={() => onMove('down')}>
            <ChevronDown aria-hidden="true" className="h-4 w-4" />
          </IconButton>
        </span>
        <span className="w-5 text-center text-xs font-semibold text-slate-500">{index + 1}</span>
        <input
          type="text"
          aria-label="Step name"
          value={step.name}
          placeholder="Step name"
          onClick={(e) => e.stopPropagation()}
          onChange={(e) => onUpdate({ name: e.target.value })}
          className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1 text-sm"
        />
        {step.stopIf && (
          <span
            title={`Short-circuits if output contains: ${step.stopIf}`}
            className="rounded bg-amber-100 px-1.5 py-0.5 text-[10px] font-semibold text-amber-800"
          >
            stop-if
          </span>
        )}
        <span role="presentation" onClick={(e) => e.stopPropagation()} className="flex">
          <IconButton title={only ? 'Cannot delete the last step' : 'Delete step'} disabled={only} onClick={onDelete}>
            <Trash2 aria-hidden="true" className="h-4 w-4" />
          </IconButton>
        </span>
      </div>
      {expanded && (
        <div className="flex flex-col gap-3 p-3 text-xs">
          <label className="flex flex-col gap-1">
            <span className="font-medium text-slate-700">Model Profile</span>
            <SearchableSelect
              ariaLabel="Model Profile"
              sortOptions={false}
              value={step.modelProfileId ?? ''}
              options={[
                { value: '', label: 'Active Profile (default)' },
                ...modelProfileOptions.map((p) => ({ value: p.id, label: p.name })),
              ]}
              onChange={(v) => onUpdate({ modelProfileId: optionalText(v) })}
            />
          </label>
          <StepPromptField
            label="System Prompt"
            hint="(supports {{snippets}})"
            value={step.systemPrompt}
            onChange={(systemPrompt) => onUpdate({ systemPrompt })}
            minHeight={60}
            maxHeight={120}
            placeholder="System prompt for this step..."
          />
          <StepPromptField
            label="User Prompt Template"
            hint="(supports {{input}} {{original}} {{section:Name}} {{snippets}})"
            value={step.userPromptTemplate}
            onChange={(userPromptTemplate) => onUpdate({ userPromptTemplate })}
            minHeight={80}
            maxHeight={200}
            placeholder="User prompt template..."
          />
          <div className="grid grid-cols-2 gap-2">
            <LabeledTextInput
              label="Extract Section (optional)"
              value={step.extractSection ?? ''}
              placeholder="e.g. Beleid & Terugkoppeling"
              onChange={(v) => onUpdate({ extractSection: optionalText(v) })}
              labelClassName={stepLabelClass}
              inputClassName="text-sm"
            />
            <LabeledTextInput
              label="Stop If Contains (optional)"
              value={step.stopIf ?? ''}
              placeholder="e.g. NO_ISSUES_FOUND"
              onChange={(v) => onUpdate({ stopIf: optionalText(v) })}
              labelClassName={stepLabelClass}
              inputClassName="text-sm"
            />
          </div>
        </div>
      )}
    </div>
  );
}
