import { RangeSetBuilder, type Extension } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view';
import { syntaxTree } from '@codemirror/language';
import { HEADING_NODE } from './markdownSections';

// Whole lines of one kind get a class, so that a heading or a code line is sized and set in its
// font as a line rather than by its words: every line then has one font and the whole-pixel
// height its class gives it, and typing does not nudge the heights of the lines (and with them
// every gutter element) by fractions of a pixel.
// Blocks that hold other blocks (and so may hold headings or code); the others are looked at
// no further than their own node.
// ("Body" holds the Markdown below a YAML front matter.)
const CONTAINER = new Set(['Document', 'Body', 'BulletList', 'OrderedList', 'ListItem', 'Blockquote']);

const lineClass = (kind: string) => Decoration.line({ class: `cm-mv-${kind}` });
const HEADING = [1, 2, 3, 4, 5, 6].map((l) => lineClass(`h${l}`));
const CODE = lineClass('code');

function lineDecorations(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const { doc } = view.state;
  const tree = syntaxTree(view.state);
  let last = -1;
  const mark = (from: number, to: number, deco: Decoration) => {
    for (let pos = from; pos <= to;) {
      const line = doc.lineAt(pos);
      if (line.from > last) {
        builder.add(line.from, line.from, deco);
        last = line.from;
      }
      pos = line.to + 1;
    }
  };
  for (const { from, to } of view.visibleRanges) {
    tree.iterate({
      from,
      to,
      enter(node) {
        if (CONTAINER.has(node.name)) return true;
        const heading = HEADING_NODE.exec(node.name);
        if (heading) mark(Math.max(node.from, from), Math.min(node.to, to), HEADING[Number(heading[1]) - 1]);
        else if (node.name === 'FencedCode' || node.name === 'CodeBlock')
          mark(Math.max(node.from, from), Math.min(node.to, to), CODE);
        return false;
      },
    });
  }
  return builder.finish();
}

// Classes for the heading and code lines in view, kept in step with the text and its parse.
export const markdownLines: Extension = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = lineDecorations(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.viewportChanged || syntaxTree(update.startState) !== syntaxTree(update.state)) {
        this.decorations = lineDecorations(update.view);
      }
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
