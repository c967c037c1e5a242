import type { ReactNode } from 'react';
import { LayerCloseButton, ModalFrame, type MarkdownEditorProps, type ModalLayer } from '../components';
import { MarkdownEditor } from './sharedComponents';

export interface FullscreenEditorProps {
  title: string;
  // The accessible name, when it is not the title.
  label?: string;
  layer: ModalLayer;
  onClose: () => void;
  // Shown after the title, and before the close button at the right.
  badge?: ReactNode;
  actions?: ReactNode;
  editor: MarkdownEditorProps;
}

// A text of the form edited over the whole window: a title bar with a close button over an
// editor with line numbers, folding and the outline, which has the focus when it opens.
export function FullscreenEditor({
  title,
  label = title,
  layer,
  onClose,
  badge,
  actions,
  editor,
}: FullscreenEditorProps) {
  return (
    <ModalFrame onClose={onClose} layer={layer} label={label} fullscreen>
      <div className="flex items-center gap-2 border-b border-slate-200 px-4 py-2">
        <h2 className="text-sm font-semibold text-slate-800">{title}</h2>
        {badge}
        <div className="ml-auto flex items-center gap-1.5">
          {actions}
          <LayerCloseButton
            onClick={onClose}
            label="Close fullscreen"
            className="rounded p-1 text-slate-500 hover:bg-slate-100"
          />
        </div>
      </div>
      <div className="min-h-0 flex-1">
        <MarkdownEditor
          {...editor}
          height="100%"
          autoFocus
          lineNumbers
          foldGutter
          showOutline
          showBackToTop
          allowFullscreen={false}
          className="h-full"
        />
      </div>
    </ModalFrame>
  );
}
