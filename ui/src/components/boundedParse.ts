import { Language, LanguageSupport, ParseContext } from '@codemirror/language';
import { NodeProp, Parser, Tree, TreeFragment, type Input, type PartialParse } from '@lezer/common';

// How far past the end of the editor's viewport a long text is parsed. Scrolling further parses
// further, in the background.
const PARSE_AHEAD = 10_000;

// On a tree that stops short of the end of the text (the rest not parsed yet): where the parsed
// part ends, relative to the tree's start.
const parsedEndProp = new NodeProp<number>({ perNode: true });

// The length of the part of `tree` that was parsed: the tree of a long text spans the whole text
// but holds nodes only up to a little past the viewport.
export function parsedLength(tree: Tree): number {
  return tree.prop(parsedEndProp) ?? tree.length;
}

// A parse that stops a little past the viewport and marks the rest of the text as skipped, so
// that it is parsed once it comes into view. Without that bound the editor keeps the text
// parsed far past the viewport, and every key typed near the top of a long text would parse all
// of that again.
class BoundedParse implements PartialParse {
  stoppedAt: number | null = null;
  private readonly bound: number | null;

  constructor(
    private readonly inner: PartialParse,
    private readonly from: number,
    private readonly to: number,
    bound: number | null,
  ) {
    this.bound = bound !== null && bound < to ? bound : null;
    if (this.bound !== null) inner.stopAt(this.bound);
  }

  get parsedPos(): number {
    return this.inner.parsedPos;
  }

  advance(): Tree | null {
    const tree = this.inner.advance();
    if (!tree || this.bound === null) return tree;
    // Stopped where the caller asked, not at the bound: the caller knows how far it got.
    if (this.stoppedAt !== null && this.stoppedAt <= this.bound) return tree;
    const end = this.from + tree.length;
    const target = this.stoppedAt ?? this.to;
    if (end >= target) return tree;
    ParseContext.get()?.skipUntilInView(end, target);
    return new Tree(tree.type, tree.children, tree.positions, target - this.from, [
      ...tree.propValues,
      [parsedEndProp, tree.length],
    ]);
  }

  stopAt(pos: number): void {
    this.stoppedAt = pos;
    // The inner parse can only be stopped earlier than it already is.
    if (this.bound === null || pos < this.bound) this.inner.stopAt(pos);
  }
}

class BoundedParser extends Parser {
  constructor(
    private readonly inner: Parser,
    private readonly minLength: number,
  ) {
    super();
  }

  createParse(
    input: Input,
    fragments: readonly TreeFragment[],
    ranges: readonly { from: number; to: number }[],
  ): PartialParse {
    const context = ParseContext.get();
    const to = ranges[ranges.length - 1].to;
    const bound = context && input.length > this.minLength ? context.viewport.to + PARSE_AHEAD : null;
    // Earlier trees are reused only up to the bound: reuse would otherwise carry the parse past it.
    const reused =
      bound !== null && bound < to
        ? TreeFragment.applyChanges(fragments, [{ fromA: bound, toA: to, fromB: bound, toB: to }])
        : fragments;
    return new BoundedParse(this.inner.startParse(input, reused, ranges), ranges[0].from, to, bound);
  }
}

// The language of `support`, parsed only up to a little past the viewport in texts longer than
// `minLength` characters; shorter texts are parsed whole as usual.
export function boundedParsing(support: LanguageSupport, minLength: number): LanguageSupport {
  const lang = support.language;
  return new LanguageSupport(
    new Language(lang.data, new BoundedParser(lang.parser, minLength), [], lang.name),
    support.support,
  );
}
