import type { EditorState, Line } from '@codemirror/state';
import { ensureSyntaxTree, syntaxTree } from '@codemirror/language';
import type { Tree } from '@lezer/common';
import { parsedLength } from './boundedParse';

export type DeletedKind = 'line' | 'section';

export interface Deletion {
  from: number;
  to: number;
  kind: DeletedKind;
}

const ATX = /^ {0,3}(#{1,6})(?:[ \t]|$)/;
// The syntax nodes of headings; the level is the first group.
export const HEADING_NODE = /^(?:ATXHeading|SetextHeading)(\d)$/;
const CODE_NODE = /^(?:FencedCode|CodeBlock|HTMLBlock|CommentBlock)$/;

function fullTree(state: EditorState): Tree {
  // The parser runs in the background; a delete needs the headings below the line, so it asks
  // for the tree up to the end (bounded in time; a partial tree falls back to the text scan).
  return ensureSyntaxTree(state, state.doc.length, 200) ?? syntaxTree(state);
}

// The heading level (1–6) of a line, or 0 when it is no heading. Lines inside code blocks and
// HTML are never headings.
export function headingLevel(state: EditorState, line: Line, tree: Tree = fullTree(state)): number {
  if (!ATX.test(line.text)) {
    // A setext heading's underline belongs to the heading node that starts on the line above.
    if (line.text.trim() === '') return 0;
    const node = tree.resolveInner(line.from, 1);
    for (let n: typeof node | null = node; n; n = n.parent) {
      const m = HEADING_NODE.exec(n.name);
      if (m && n.from === line.from && n.name.startsWith('Setext')) return Number(m[1]);
    }
    return 0;
  }
  if (parsedLength(tree) >= line.to) {
    for (let n: ReturnType<Tree['resolveInner']> | null = tree.resolveInner(line.from, 1); n; n = n.parent) {
      if (CODE_NODE.test(n.name)) return 0;
      const m = HEADING_NODE.exec(n.name);
      if (m) return Number(m[1]);
    }
    return 0;
  }
  return ATX.exec(line.text)![1].length;
}

// The start of the next heading of level `level` or higher after position `after`, or null.
function nextHeadingStart(state: EditorState, after: number, level: number, tree: Tree): number | null {
  if (parsedLength(tree) >= state.doc.length) {
    let found: number | null = null;
    tree.iterate({
      from: after,
      enter: (node) => {
        if (found !== null) return false;
        if (node.from < after) return undefined;
        const m = HEADING_NODE.exec(node.name);
        if (m) {
          if (Number(m[1]) <= level) found = node.from;
          return false;
        }
        if (CODE_NODE.test(node.name)) return false;
        return undefined;
      },
    });
    return found;
  }
  // Without a complete tree: ATX headings outside ``` / ~~~ fences.
  let fence: string | null = null;
  for (let n = state.doc.lineAt(after).number + 1; n <= state.doc.lines; n++) {
    const l = state.doc.line(n);
    const f = /^ {0,3}(`{3,}|~{3,})/.exec(l.text);
    if (f) {
      if (fence === null) fence = f[1][0];
      else if (f[1][0] === fence) fence = null;
      continue;
    }
    if (fence !== null) continue;
    const m = ATX.exec(l.text);
    if (m && m[1].length <= level) return l.from;
  }
  return null;
}

// What the delete mark of line `lineNumber` removes: a heading with its section (up to the next
// heading of the same or a higher level), or the line alone, each with its line break.
// Empty lines have no mark: null.
export function deletionAt(state: EditorState, lineNumber: number): Deletion | null {
  const doc = state.doc;
  if (lineNumber < 1 || lineNumber > doc.lines) return null;
  const line = doc.line(lineNumber);
  if (line.text.trim() === '') return null;
  const tree = fullTree(state);
  const level = headingLevel(state, line, tree);
  if (level > 0) {
    const next = nextHeadingStart(state, line.to, level, tree);
    if (next !== null) return { from: line.from, to: next, kind: 'section' };
    return { from: line.from > 0 ? line.from - 1 : 0, to: doc.length, kind: 'section' };
  }
  if (line.to < doc.length) return { from: line.from, to: line.to + 1, kind: 'line' };
  return { from: line.from > 0 ? line.from - 1 : 0, to: line.to, kind: 'line' };
}
