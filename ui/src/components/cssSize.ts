// A size given to an editor: a number of pixels or any CSS length.
export type CssSize = number | string;

export function cssSize(v: CssSize | undefined): string | undefined {
  if (v === undefined) return undefined;
  return typeof v === 'number' ? `${v}px` : v;
}
