// The scroll areas of the sidebar's lists. Their scroll bar is drawn thin and beside the rows
// rather than over them: an overlay scroll bar of the window takes clicks across a strip at the
// right edge, where each row's "…" menu button sits.
export const SCROLL_AREA =
  'min-h-0 flex-1 overflow-auto [&::-webkit-scrollbar]:w-2 [&::-webkit-scrollbar-thumb]:rounded-full [&::-webkit-scrollbar-thumb]:bg-slate-300 [&::-webkit-scrollbar-thumb:hover]:bg-slate-400';
