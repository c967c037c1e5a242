import type { Extension } from '@codemirror/state';
import { FullscreenEditor } from './FullscreenEditor';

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
  const title = `${field === 'patient_details' ? 'Details' : 'Doctor Input'} (Fullscreen)`;
  return (
    <FullscreenEditor
      title={title}
      layer="fieldEditor"
      onClose={onClose}
      editor={{
        value,
        onChange,
        placeholder,
        extraExtensions: [makeSelectionExt(field === 'patient_details' ? 'fs_details' : 'fs_doctor_input')],
      }}
    />
  );
}
