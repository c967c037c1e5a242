import type { ReactNode } from 'react';
import type { Extension } from '@codemirror/state';
import { Maximize2 } from 'lucide-react';
import { MarkdownEditor } from './sharedComponents';
import { IconButton } from '../components/IconButton';

export interface FormFieldSectionProps {
  title: string;
  // Shown beside the title (information mark, buttons, template picker).
  actions?: ReactNode;
  titleExtra?: ReactNode;
  value: string;
  onChange: (text: string) => void;
  height: string;
  placeholder: string;
  withOutline: boolean;
  editorId: string;
  makeSelectionExt: (editorId: string) => Extension;
  onExpand: () => void;
}

// A titled Markdown field of the form with its header tools and an expand button.
export function FormFieldSection({
  title,
  actions,
  titleExtra,
  value,
  onChange,
  height,
  placeholder,
  withOutline,
  editorId,
  makeSelectionExt,
  onExpand,
}: FormFieldSectionProps) {
  return (
    <section className="flex flex-col gap-2 rounded-md border border-slate-200 bg-white p-3" aria-label={title}>
      <div className="flex flex-wrap items-center gap-1.5">
        <h3 className="text-sm font-semibold text-slate-800">{title}</h3>
        {titleExtra}
        <div className="ml-auto flex items-center gap-1.5">
          {actions}
          <IconButton
            variant="plain"
            title="Expand to fullscreen"
            onClick={onExpand}
            className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-slate-800"
          >
            <Maximize2 className="h-3.5 w-3.5" />
          </IconButton>
        </div>
      </div>
      <MarkdownEditor
        value={value}
        onChange={onChange}
        ariaLabel={title}
        height={height}
        placeholder={placeholder}
        showOutline={withOutline}
        showBackToTop={withOutline}
        extraExtensions={[makeSelectionExt(editorId)]}
      />
    </section>
  );
}
