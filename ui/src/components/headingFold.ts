import { Prec, type Extension } from '@codemirror/state';
import { foldService, syntaxTree } from '@codemirror/language';
import type { SyntaxNode } from '@lezer/common';

const HEADING_NODE = /^(?:ATXHeading|SetextHeading)(\d)$/;

function levelOf(node: SyntaxNode): number {
  const m = HEADING_NODE.exec(node.name);
  return m ? Number(m[1]) : 0;
}

// Whether `node` ends a section of heading level `level`: a heading of that level or higher.
function endsSection(node: SyntaxNode, level: number): boolean {
  const l = levelOf(node);
  return l > 0 && l <= level;
}

// The folded range of a heading's section: from the end of the heading's line to the end of the
// last block before the next heading of the same or a higher level. The end is found only when
// a fold reads it: drawing the fold mark only needs to know that the section has a body, and the
// section of a top-level heading reaches across the whole text.
export class SectionFold {
  private end: number | null = null;
  constructor(
    readonly from: number,
    private readonly heading: SyntaxNode,
    private readonly level: number,
  ) {}
  get to(): number {
    if (this.end === null) {
      let last = this.heading;
      for (let next = last.nextSibling; next && !endsSection(next, this.level); next = next.nextSibling) last = next;
      this.end = last.to;
    }
    return this.end;
  }
}

// Folding of heading sections, asked before the Markdown language's own heading folding (which
// walks every section to its end to draw each mark).
export const headingFold: Extension = Prec.high(
  foldService.of((state, start, end) => {
    for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(end, -1); node; node = node.parent) {
      if (node.from < start) break;
      const level = levelOf(node);
      if (level === 0) continue;
      const next = node.nextSibling;
      if ((next && !endsSection(next, level)) || node.to > end) return new SectionFold(end, node, level);
    }
    return null;
  }),
);
