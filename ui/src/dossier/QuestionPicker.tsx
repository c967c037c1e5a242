import { Workflow, X } from 'lucide-react';
import { IconButton, SearchableSelect } from '../components';
import { cn } from '../foundation/cn';
import type { Pipeline, Template } from '../foundation/types';
import { pickerOptions, qaPipelines, stepCountText } from './templatePicker';

export interface QuestionPickerProps {
  templates: readonly Template[];
  categories: readonly string[];
  pipelines: readonly Pipeline[];
  category: string | null;
  onCategory: (category: string | null) => void;
  chosenPipeline: Pipeline | null;
  onTemplate: (template: Template) => void;
  onPipeline: (pipeline: Pipeline | null) => void;
  disabled: boolean;
}

// The category chips, the "Use a template or pipeline…" picker and the chosen pipeline.
export function QuestionPicker(props: QuestionPickerProps) {
  const { templates, categories, pipelines, category } = props;
  const showPicker = templates.length > 0 || qaPipelines(pipelines).length > 0;
  const chip = (label: string, value: string | null) => (
    <button
      key={label}
      type="button"
      aria-pressed={category === value}
      onClick={() => props.onCategory(category === value ? null : value)}
      className={cn(
        'rounded-full border px-2 py-0.5 text-xs',
        category === value
          ? 'border-blue-600 bg-blue-600 text-white'
          : 'border-slate-300 bg-white text-slate-600 hover:bg-slate-50',
      )}
    >
      {label}
    </button>
  );

  return (
    <div className="space-y-1.5">
      {templates.length > 0 && categories.length > 0 && (
        <div className="flex flex-wrap gap-1" role="group" aria-label="Categories">
          {chip('All', null)}
          {categories.map((c) => chip(c, c))}
        </div>
      )}
      <div className="flex flex-wrap items-center gap-2">
        {showPicker && (
          <SearchableSelect
            className="min-w-[16rem]"
            ariaLabel="Template or pipeline"
            options={pickerOptions(templates, pipelines, category)}
            value=""
            resetAfterSelect
            disabled={props.disabled}
            placeholder="Use a template or pipeline…"
            onChange={(value) => {
              if (value.startsWith('tpl:')) {
                const t = templates.find((x) => x.id === value.slice(4));
                if (t) props.onTemplate(t);
              } else if (value.startsWith('pipe:')) {
                const p = pipelines.find((x) => x.id === value.slice(5));
                if (p) props.onPipeline(p);
              }
            }}
          />
        )}
        {props.chosenPipeline && (
          <span className="inline-flex items-center gap-1 rounded-full bg-violet-100 py-0.5 pl-2 pr-1 text-xs text-violet-800">
            <Workflow className="h-3.5 w-3.5" />
            Pipeline: {props.chosenPipeline.name} ({stepCountText(props.chosenPipeline.steps.length)})
            <IconButton
              variant="plain"
              title="Deselect pipeline"
              onClick={() => props.onPipeline(null)}
              className="rounded-full p-0.5 hover:bg-violet-200"
            >
              <X className="h-3 w-3" />
            </IconButton>
          </span>
        )}
      </div>
    </div>
  );
}
