import { StateField, type EditorState, type Extension } from '@codemirror/state';
import { EditorView, showTooltip, type Tooltip } from '@codemirror/view';

// The "Rephrase" / "Explain" tooltip above a selection of at least three characters in a
// Markdown editor.

export type SelectionAction = 'rephrase' | 'explain';

export type SelectionActionHandler = (
  action: SelectionAction,
  text: string,
  view: EditorView,
  from: number,
  to: number,
) => void;

export interface AnchorRect {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export const MIN_SELECTION_LENGTH = 3;

const BOX_STYLE =
  'display: flex; gap: 4px; padding: 4px 6px; border-radius: 6px; background: var(--mv-tooltip-bg, #1e293b); ' +
  'box-shadow: 0 2px 8px rgba(0,0,0,0.25); z-index: 1000;';
const BUTTON_STYLE =
  'padding: 3px 10px; border: none; border-radius: 4px; font-size: 12px; font-weight: 500; cursor: pointer; ' +
  'color: #f8fafc; background: var(--mv-tooltip-btn-bg, #334155); transition: background 120ms ease;';

function button(
  label: string,
  action: SelectionAction,
  view: EditorView,
  handler: SelectionActionHandler,
): HTMLElement {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = label;
  b.style.cssText = BUTTON_STYLE;
  b.addEventListener('mouseenter', () => {
    b.style.background = 'var(--mv-tooltip-btn-hover, #475569)';
  });
  b.addEventListener('mouseleave', () => {
    b.style.background = 'var(--mv-tooltip-btn-bg, #334155)';
  });
  // On mouse-down, so the editor keeps its selection.
  b.addEventListener('mousedown', (event) => {
    event.preventDefault();
    event.stopPropagation();
    const sel = view.state.selection.main;
    const text = view.state.sliceDoc(sel.from, sel.to);
    if (text.length >= MIN_SELECTION_LENGTH) handler(action, text, view, sel.from, sel.to);
  });
  return b;
}

function tooltipsFor(state: EditorState, handler: SelectionActionHandler): readonly Tooltip[] {
  const sel = state.selection.main;
  if (sel.to - sel.from < MIN_SELECTION_LENGTH) return [];
  return [
    {
      pos: sel.from,
      end: sel.to,
      above: true,
      strictSide: true,
      arrow: false,
      create: (view) => {
        const dom = document.createElement('div');
        dom.className = 'mv-selection-tooltip';
        dom.style.cssText = BOX_STYLE;
        dom.append(button('Rephrase', 'rephrase', view, handler), button('Explain', 'explain', view, handler));
        // Shown while its editor has the focus: the tooltips lie above every layer of the page,
        // and the selection an editor keeps under a dialog opened over it stays without a box.
        const showIfFocused = () => {
          dom.style.visibility = view.hasFocus ? '' : 'hidden';
        };
        showIfFocused();
        return {
          dom,
          update: (update) => {
            if (update.focusChanged) showIfFocused();
          },
        };
      },
    },
  ];
}

export function selectionActionTooltip(handler: SelectionActionHandler): Extension {
  const field = StateField.define<readonly Tooltip[]>({
    create: (state) => tooltipsFor(state, handler),
    update: (tips, tr) => (tr.docChanged || tr.selection ? tooltipsFor(tr.state, handler) : tips),
    provide: (f) => showTooltip.computeN([f], (state) => state.field(f)),
  });
  return field;
}

// The screen rectangle of a selection, for placing the result box; the editor's visible area
// when no end of the selection has coordinates.
export function selectionAnchorRect(view: EditorView, from: number, to: number): AnchorRect {
  const rects = [view.coordsAtPos(from, 1), view.coordsAtPos(to, -1)].filter(
    (r): r is NonNullable<typeof r> => r !== null,
  );
  if (rects.length === 0) {
    const r = view.scrollDOM.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
  }
  return {
    top: Math.min(...rects.map((r) => r.top)),
    bottom: Math.max(...rects.map((r) => r.bottom)),
    left: Math.min(...rects.map((r) => r.left)),
    right: Math.max(...rects.map((r) => r.right)),
  };
}
