import { Star, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';
import { MarkdownEditor } from '../components/MarkdownEditor';
import { cn } from '../foundation/cn';
import type { InputTemplate } from '../foundation/types';

export interface InputTemplateRowProps {
  template: InputTemplate;
  onSetDefault: () => void;
  onUpdate: (fields: Partial<InputTemplate>) => void;
  onDelete: () => void;
}

// One input template; the default one of its field is framed in amber.
export function InputTemplateRow({ template, onSetDefault, onUpdate, onDelete }: InputTemplateRowProps) {
  return (
    <div
      className={cn(
        'rounded-lg border p-3',
        template.isDefault ? 'border-amber-300 bg-amber-50/40' : 'border-slate-200',
      )}
      data-testid={`input-template-${template.id}`}
    >
      <div className="mb-2 flex items-center gap-2">
        <IconButton
          title={template.isDefault ? 'Default template' : 'Set as default'}
          isActive={template.isDefault}
          onClick={onSetDefault}
        >
          <Star aria-hidden="true" className={cn('h-4 w-4', template.isDefault && 'fill-amber-400 text-amber-500')} />
        </IconButton>
        <input
          type="text"
          aria-label="Template name"
          value={template.name}
          placeholder="Template name"
          onChange={(e) => onUpdate({ name: e.target.value })}
          className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1 text-sm"
        />
        <IconButton title="Delete template" onClick={onDelete}>
          <Trash2 aria-hidden="true" className="h-4 w-4" />
        </IconButton>
      </div>
      <MarkdownEditor
        value={template.content}
        onChange={(content) => onUpdate({ content })}
        height={120}
        ariaLabel="Input template content"
      />
    </div>
  );
}
