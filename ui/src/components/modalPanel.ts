// The edge of a dialog's panel over the page's dimmed backdrop: a thin outline rather than a
// blurred drop shadow. On the dark backdrop a shadow shows little, and the window draws it in
// software: the blur of a large panel's shadow made the frame that opens the dialog 50–80 ms
// longer (the calendar's, the journal's, the settings'), an outline costs nothing to draw.
export const MODAL_PANEL_EDGE = 'ring-1 ring-black/5';
