import type { Extension } from '@codemirror/state';
import { Minimize2, Send } from 'lucide-react';
import { Button, LayerCloseButton, MarkdownEditor, ModalFrame } from '../components';

export interface ExpandedQuestionEditorProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  readOnly: boolean;
  canSend: boolean;
  onSend: () => void;
  onCollapse: () => void;
  keys: readonly Extension[];
  modelText: string;
}

// The question editor over the whole window; Escape collapses it again.
export function ExpandedQuestionEditor(props: ExpandedQuestionEditorProps) {
  return (
    <ModalFrame onClose={props.onCollapse} layer="expandedEditor" label="Expanded editor" fullscreen>
      <div className="flex items-center gap-2 border-b border-slate-200 px-5 py-3">
        <h2 className="min-w-0 flex-1 truncate text-base font-semibold text-slate-900">
          Editor — Ask about {props.label}
        </h2>
        <Button variant="primary" size="sm" disabled={!props.canSend} onClick={props.onSend}>
          <Send className="h-3.5 w-3.5" />
          Send
        </Button>
        <LayerCloseButton
          onClick={props.onCollapse}
          label="Collapse editor (Esc)"
          className="rounded p-1 text-slate-500 hover:bg-slate-100"
        >
          <Minimize2 className="h-4 w-4" />
        </LayerCloseButton>
      </div>
      <div className="min-h-0 flex-1 p-4">
        <MarkdownEditor
          value={props.value}
          onChange={props.onChange}
          height="100%"
          autoFocus
          readOnly={props.readOnly}
          allowFullscreen={false}
          placeholder="Write your question or edit the template content... (Cmd+Enter to send, Esc to collapse)"
          extraExtensions={props.keys}
          ariaLabel="Question"
        />
      </div>
      <div className="border-t border-slate-200 px-5 py-2 text-xs text-slate-500">
        Cmd+Enter to send — Esc to collapse — Using {props.modelText}
      </div>
    </ModalFrame>
  );
}
