import { Prec, type EditorState, type Extension } from '@codemirror/state';
import { ensureSyntaxTree, foldService, syntaxTree } from '@codemirror/language';
import type { SyntaxNode, Tree } from '@lezer/common';
import { HEADING_NODE } from './markdownSections';

// How long a fold may wait for the rest of a long text to be parsed.
const FULL_PARSE_MS = 500;

function levelOf(node: SyntaxNode): number {
  const m = HEADING_NODE.exec(node.name);
  return m ? Number(m[1]) : 0;
}

// Whether `node` ends a section of heading level `level`: a heading of that level or higher.
function endsSection(node: SyntaxNode, level: number): boolean {
  const l = levelOf(node);
  return l > 0 && l <= level;
}

// The heading node whose line ends at `end`, with its level, or null.
function headingEndingAt(tree: Tree, start: number, end: number): { node: SyntaxNode; level: number } | null {
  for (let node: SyntaxNode | null = tree.resolveInner(end, -1); node; node = node.parent) {
    if (node.from < start) break;
    const level = levelOf(node);
    if (level > 0) return { node, level };
  }
  return null;
}

// The end of the last block before the next heading of level `level` or higher after `heading`.
function sectionEnd(heading: SyntaxNode, level: number): number {
  let last = heading;
  for (let next = last.nextSibling; next && !endsSection(next, level); next = next.nextSibling) last = next;
  return last.to;
}

// The folded range of a heading's section: from the end of the heading's line to the end of the
// last block before the next heading of the same or a higher level. The end is found only when
// a fold reads it: drawing the fold mark only needs to know that the section has a body, and the
// section of a top-level heading reaches across the whole text. A long text is parsed only a
// little past the viewport, so the end is looked for in the tree parsed to the end of the text
// (within a time bound; past that, in the part parsed so far).
export class SectionFold {
  private end: number | null = null;
  constructor(
    readonly from: number,
    private readonly state: EditorState,
    private readonly start: number,
  ) {}
  get to(): number {
    if (this.end === null) {
      const tree = ensureSyntaxTree(this.state, this.state.doc.length, FULL_PARSE_MS) ?? syntaxTree(this.state);
      const heading = headingEndingAt(tree, this.start, this.from);
      this.end = heading ? sectionEnd(heading.node, heading.level) : this.from;
    }
    return this.end;
  }
}

// Folding of heading sections, asked before the Markdown language's own heading folding (which
// walks every section to its end to draw each mark).
export const headingFold: Extension = Prec.high(
  foldService.of((state, start, end) => {
    const heading = headingEndingAt(syntaxTree(state), start, end);
    if (!heading) return null;
    const { node, level } = heading;
    const next = node.nextSibling;
    if ((next && !endsSection(next, level)) || node.to > end) return new SectionFold(end, state, start);
    return null;
  }),
);
