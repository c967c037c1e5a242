import type { Extension } from '@codemirror/state';
import { X } from 'lucide-react';
import { ModalFrame } from '../components';
import { MarkdownEditor } from './sharedComponents';

export type FullscreenField = 'patient_details' | 'doctor_input';

export interface FullscreenFieldOverlayProps {
  field: FullscreenField;
  value: string;
  onChange: (text: string) => void;
  onClose: () => void;
  placeholder: string;
  makeSelectionExt: (editorId: string) => Extension;
}

// One form field edited over the whole window; it edits the field directly, so closing needs
// nothing copied back.
export function FullscreenFieldOverlay({
  field,
  value,
  onChange,
  onClose,
  placeholder,
  makeSelectionExt,
}: FullscreenFieldOverlayProps) {
  const title = field === 'patient_details' ? 'Details' : 'Doctor Input';
  return (
    <ModalFrame
      onClose={onClose}
      layer="fieldEditor"
      label={`${title} (Fullscreen)`}
      backdropClassName=""
      className="flex h-full w-full flex-col bg-white"
    >
      <div className="flex items-center gap-2 border-b border-slate-200 px-4 py-2">
        <h2 className="flex-1 text-sm font-semibold text-slate-800">{title} (Fullscreen)</h2>
        <button
          type="button"
          title="Close fullscreen"
          aria-label="Close fullscreen"
          data-dialog-close="true"
          onClick={onClose}
          className="rounded p-1 text-slate-500 hover:bg-slate-100"
        >
          <X className="h-4 w-4" />
        </button>
      </div>
      <div className="min-h-0 flex-1">
        <MarkdownEditor
          value={value}
          onChange={onChange}
          height="100%"
          placeholder={placeholder}
          autoFocus
          lineNumbers
          foldGutter
          showOutline
          showBackToTop
          allowFullscreen={false}
          extraExtensions={[makeSelectionExt(field === 'patient_details' ? 'fs_details' : 'fs_doctor_input')]}
          className="h-full"
        />
      </div>
    </ModalFrame>
  );
}
