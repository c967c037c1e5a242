import { RangeSet, type Extension } from '@codemirror/state';
import { syntaxTree } from '@codemirror/language';
import { EditorView, GutterMarker, gutter } from '@codemirror/view';
import { deletionAt, headingLevel, type DeletedKind } from './markdownSections';

// Each mark knows the number of its line, so that a click needs no coordinates. Typing within a
// line keeps every line's number, so the marks below it stay equal and their elements are kept
// rather than drawn again for every key.
class DeleteMarker extends GutterMarker {
  constructor(
    readonly section: boolean,
    readonly line: number,
  ) {
    super();
  }
  eq(other: DeleteMarker): boolean {
    return other.section === this.section && other.line === this.line;
  }
  toDOM(): Node {
    const el = document.createElement('span');
    el.className = 'mv-delete-mark';
    el.textContent = '×';
    el.title = this.section ? 'Delete this heading and its section' : 'Delete this line';
    el.dataset.line = String(this.line);
    el.setAttribute('role', 'button');
    el.setAttribute('aria-label', this.section ? 'Delete section' : 'Delete line');
    return el;
  }
}

const spacer = new DeleteMarker(false, -1);

// Deletes the line (or the heading's whole section) that the delete mark stands for, as one
// undoable change, and reports what was removed.
export function deleteLineAt(view: EditorView, lineNumber: number): DeletedKind | null {
  if (view.state.readOnly) return null;
  const d = deletionAt(view.state, lineNumber);
  if (!d) return null;
  view.dispatch({
    changes: { from: d.from, to: d.to },
    selection: { anchor: Math.min(d.from, view.state.doc.length - (d.to - d.from)) },
    userEvent: 'delete.line',
    scrollIntoView: true,
  });
  return d.kind;
}

// A gutter with a delete mark on every non-empty line.
export function deleteGutter(onDeleted: (kind: DeletedKind) => void): Extension {
  return [
    gutter({
      class: 'mv-delete-gutter',
      lineMarker(view, block) {
        const line = view.state.doc.lineAt(block.from);
        if (line.text.trim() === '') return null;
        // The marks follow the tree parsed so far; the click itself completes the parse.
        return new DeleteMarker(headingLevel(view.state, line, syntaxTree(view.state)) > 0, line.number);
      },
      lineMarkerChange: (update) =>
        update.docChanged || update.viewportChanged || syntaxTree(update.startState) !== syntaxTree(update.state),
      initialSpacer: () => spacer,
      markers: () => RangeSet.empty,
      domEventHandlers: {
        mousedown(view, _block, event) {
          const target = event.target;
          if (!(target instanceof HTMLElement) || !target.classList.contains('mv-delete-mark')) return false;
          event.preventDefault();
          const line = Number(target.dataset.line);
          if (!Number.isInteger(line) || line < 1 || line > view.state.doc.lines) return true;
          const kind = deleteLineAt(view, line);
          if (kind) onDeleted(kind);
          return true;
        },
      },
    }),
    EditorView.baseTheme({
      '.mv-delete-gutter .cm-gutterElement': { padding: '0 2px', cursor: 'default' },
      '.mv-delete-mark': {
        display: 'inline-block',
        width: '14px',
        textAlign: 'center',
        color: 'transparent',
        cursor: 'pointer',
        borderRadius: '3px',
        fontWeight: '600',
      },
      '.cm-gutterElement:hover .mv-delete-mark, .mv-delete-mark:hover': { color: '#dc2626', background: '#fee2e2' },
    }),
  ];
}
