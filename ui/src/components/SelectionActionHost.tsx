import { useEffect, useRef, useState } from 'react';
import { useResetOn } from '../hooks/useResetOn';
import { Check, Copy, Loader2 } from 'lucide-react';
import { Button } from './Button';
import { LayerCloseButton } from './LayerCloseButton';
import { ModalFrame } from './ModalFrame';

export interface SelectionAnchor {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

// The state and functions of the selection actions ("Rephrase", "Explain") of the editors.
export interface SelectionActionState {
  isLoading: boolean;
  result: string | null;
  action: 'rephrase' | 'explain' | null;
  originalText: string;
  error: string | null;
  awaitingInstructions: boolean;
  anchorRect: SelectionAnchor | null;
  executeRephrase: (instructions: string) => void;
  clear: () => void;
}

export interface SelectionActionHostProps {
  selectionAction: SelectionActionState;
  // Replaces the selection with the rephrased text.
  onReplace: (text: string) => void;
}

const BOX_WIDTH = 380;

// The box beside a selection that asks how to rephrase it, shows the answer, and offers to put
// the rephrased text in place of the selection.
export function SelectionActionHost({ selectionAction: s, onReplace }: SelectionActionHostProps) {
  const [instructions, setInstructions] = useState('');
  const [copied, setCopied] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const open = s.action !== null && (s.awaitingInstructions || s.isLoading || s.result !== null || !!s.error);

  useResetOn(`${s.action ?? ''}\u0000${s.originalText}`, () => {
    setInstructions('');
    setCopied(false);
  });

  useEffect(() => {
    if (open && s.awaitingInstructions) inputRef.current?.focus();
  }, [open, s.awaitingInstructions]);

  if (!open) return null;

  const a = s.anchorRect ?? { top: 80, bottom: 80, left: 80, right: 80 };
  const vw = typeof window === 'undefined' ? 1024 : window.innerWidth;
  const vh = typeof window === 'undefined' ? 768 : window.innerHeight;
  const left = Math.max(8, Math.min(a.left, vw - BOX_WIDTH - 8));
  const below = vh - a.bottom > 220 || a.top < 220;
  const style = below ? { left, top: a.bottom + 8 } : { left, bottom: vh - a.top + 8 };
  const title = s.action === 'rephrase' ? 'Rephrase' : 'Explain';

  const copy = async () => {
    if (s.result === null) return;
    try {
      await navigator.clipboard.writeText(s.result);
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };

  return (
    <ModalFrame
      onClose={s.clear}
      layer="selectionBox"
      backdrop={false}
      label={title}
      style={{ ...style, width: BOX_WIDTH }}
      className="flex max-h-[60vh] flex-col gap-2 rounded-lg border border-slate-200 bg-white p-3 text-sm shadow-xl"
    >
      <div className="flex items-center gap-2">
        <span className="flex-1 font-semibold text-slate-800">{title}</span>
        <LayerCloseButton
          onClick={s.clear}
          className="rounded p-0.5 text-slate-400 hover:bg-slate-100 hover:text-slate-700"
        />
      </div>
      {s.awaitingInstructions ? (
        <form
          className="flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            s.executeRephrase(instructions);
          }}
        >
          <input
            ref={inputRef}
            aria-label="Instructions"
            value={instructions}
            onChange={(e) => setInstructions(e.target.value)}
            placeholder="Optional: how to rephrase (e.g. shorter, more formal)"
            className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500"
          />
          <Button type="submit" variant="primary" size="sm">
            Rephrase
          </Button>
        </form>
      ) : s.isLoading ? (
        <p className="flex items-center gap-2 text-slate-500" role="status">
          <Loader2 className="h-4 w-4 animate-spin" />
          {s.action === 'rephrase' ? 'Rephrasing…' : 'Explaining…'}
        </p>
      ) : s.error ? (
        <p className="rounded-md border border-red-200 bg-red-50 px-2 py-1.5 text-red-800" role="alert">
          {s.error}
        </p>
      ) : (
        <>
          <div className="min-h-0 flex-1 overflow-auto whitespace-pre-wrap rounded-md bg-slate-50 px-2 py-1.5 text-slate-800">
            {s.result}
          </div>
          <div className="flex justify-end gap-2">
            <Button size="sm" onClick={() => void copy()}>
              {copied ? <Check className="h-3.5 w-3.5" /> : <Copy className="h-3.5 w-3.5" />}
              {copied ? 'Copied' : 'Copy'}
            </Button>
            {s.action === 'rephrase' && s.result !== null && (
              <Button
                size="sm"
                variant="primary"
                onClick={() => {
                  onReplace(s.result ?? '');
                  s.clear();
                }}
              >
                Replace selection
              </Button>
            )}
          </div>
        </>
      )}
    </ModalFrame>
  );
}
