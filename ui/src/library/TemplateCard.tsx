import { Check, Copy, Maximize2, Pencil, Trash2 } from 'lucide-react';
import type { Extension } from '@codemirror/state';
import { IconButton } from '../components/IconButton';
import { MarkdownEditor } from '../components/MarkdownEditor';
import { parseTemplateFrontmatter } from '../foundation/frontmatter';
import type { Template } from '../foundation/types';
import { CategoryChips } from './CategoryChips';
import { StarButton } from './StarButton';

export interface TemplateCardProps {
  template: Template;
  categories: readonly string[];
  isEditing: boolean;
  extensions: readonly Extension[];
  unknownWarning: string | null;
  onUpdate: (fields: Partial<Template>) => void;
  onToggleEditing: () => void;
  onToggleStar: () => void;
  onCopy: () => void;
  onDelete: () => void;
  onToggleCategory: (category: string) => void;
  onExpand: () => void;
}

function frontmatterText(value: string | string[] | undefined): string {
  if (value === undefined) return '';
  return Array.isArray(value) ? value.join(', ') : value;
}

// One report template: name, buttons, and while edited its categories, front-matter line,
// editor and the unknown-placeholder warning.
export function TemplateCard(props: TemplateCardProps) {
  const { template, isEditing } = props;
  const cats = template.categories ?? [];
  const fm = isEditing ? parseTemplateFrontmatter(template.content).frontmatter ?? {} : {};
  const meta = [
    frontmatterText(fm.description),
    fm.optimised_for !== undefined ? `Optimised for: ${frontmatterText(fm.optimised_for)}` : '',
    fm.author !== undefined ? `Author: ${frontmatterText(fm.author)}` : '',
  ].filter((t) => t !== '');
  return (
    <div className="rounded-lg border border-slate-200 p-3" data-testid={`template-${template.id}`}>
      <div className="flex items-center gap-2">
        <div className="flex min-w-0 flex-1 flex-wrap items-center gap-2">
          {isEditing ? (
            <input
              type="text"
              aria-label="Template name"
              value={template.name}
              placeholder="Template Name"
              onChange={(e) => props.onUpdate({ name: e.target.value })}
              className="rounded-md border border-slate-300 px-2 py-1 text-sm"
            />
          ) : (
            <span className="truncate font-medium text-slate-900">{template.name}</span>
          )}
          <code className="rounded bg-slate-100 px-1.5 py-0.5 font-mono text-[11px] text-slate-600">{`{{${template.name}}}`}</code>
          {!isEditing &&
            cats.map((c) => (
              <span key={c} className="rounded-full bg-slate-100 px-2 py-0.5 text-[11px] text-slate-600">
                {c}
              </span>
            ))}
        </div>
        <StarButton starred={template.starred === true} onToggle={props.onToggleStar} />
        <IconButton title={isEditing ? 'Done editing' : 'Edit template'} onClick={props.onToggleEditing} isActive={isEditing}>
          {isEditing ? <Check aria-hidden="true" className="h-4 w-4" /> : <Pencil aria-hidden="true" className="h-4 w-4" />}
        </IconButton>
        <IconButton title="Duplicate template" onClick={props.onCopy}>
          <Copy aria-hidden="true" className="h-4 w-4" />
        </IconButton>
        {isEditing && (
          <IconButton title="Expand editor" onClick={props.onExpand}>
            <Maximize2 aria-hidden="true" className="h-4 w-4" />
          </IconButton>
        )}
        <IconButton title="Delete template" onClick={props.onDelete}>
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
          {meta.length > 0 && <p className="text-xs text-slate-600">{meta.join(' · ')}</p>}
          <MarkdownEditor
            value={template.content}
            onChange={(content) => props.onUpdate({ content })}
            height={200}
            variant="inline"
            showOutline
            frontmatter
            extraExtensions={props.extensions}
            ariaLabel="Template content"
          />
          {props.unknownWarning && (
            <p role="alert" className="text-xs text-amber-700">
              {props.unknownWarning}
            </p>
          )}
        </div>
      )}
    </div>
  );
}
