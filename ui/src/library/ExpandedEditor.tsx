import type { Extension } from '@codemirror/state';
import { MarkdownEditor } from '../components/MarkdownEditor';
import { ModalDialog } from '../components/ModalDialog';

export interface ExpandedEditorProps {
  title: string;
  value: string;
  extensions: readonly Extension[];
  onChange: (text: string) => void;
  onClose: () => void;
}

// One Markdown editor at full height, above the library manager.
export function ExpandedEditor({ title, value, extensions, onChange, onClose }: ExpandedEditorProps) {
  return (
    <ModalDialog
      isOpen
      title={title}
      onClose={onClose}
      className="h-[90vh] max-w-5xl"
      bodyClassName="flex flex-col p-0"
      testId="expanded-editor"
    >
      <MarkdownEditor
        value={value}
        onChange={onChange}
        height="100%"
        className="min-h-0 flex-1"
        showOutline
        showBackToTop
        extraExtensions={extensions}
        ariaLabel={title}
      />
    </ModalDialog>
  );
}
