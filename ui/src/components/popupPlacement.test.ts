import { describe, expect, it } from 'vitest';
import { placePopup } from './popupPlacement';

const view = { width: 1200, height: 900 };
const anchor = (top: number, left = 100, width = 20) => ({ top, bottom: top + 20, left, right: left + width });

describe('where a popup opens', () => {
  it.each([
    // anchor top, content height, cap → opens up, top or bottom, max height (the room on that side)
    ['fits below', 100, 300, undefined, false, { top: 124 }, 768],
    ['no room below, more above: upward', 800, 300, undefined, true, { bottom: 104 }, 788],
    ['taller than either side: the larger side, scrolling', 500, 2000, undefined, true, { bottom: 404 }, 488],
    ['fits below with less room than above: still downward', 500, 300, undefined, false, { top: 524 }, 368],
    ['near the top and taller than the room below: downward, scrolling', 50, 2000, undefined, false, { top: 74 }, 818],
    ['a cap below the room keeps it short', 800, 600, 240, true, { bottom: 104 }, 240],
  ])('%s', (_, top, contentHeight, maxHeight, up, edge, max) => {
    const p = placePopup(anchor(top), view, { contentHeight, width: 200, maxHeight });
    expect(p.up).toBe(up);
    expect(p).toMatchObject(edge);
    expect(p.maxHeight).toBe(max);
  });

  it('stays inside the window sideways', () => {
    expect(placePopup(anchor(100, 1180), view, { contentHeight: 50, width: 200 }).left).toBe(992);
    expect(placePopup(anchor(100, 1180), view, { contentHeight: 50, width: 200, align: 'end' }).left).toBe(992);
    expect(placePopup(anchor(100, 2), view, { contentHeight: 50, width: 200, align: 'end' }).left).toBe(8);
    expect(placePopup(anchor(100, 600), view, { contentHeight: 50, width: 200, align: 'end' }).left).toBe(420);
    expect(placePopup(anchor(100, 0), { width: 150, height: 900 }, { contentHeight: 50, width: 200 })).toMatchObject({
      left: 8,
      width: 134,
    });
  });
});
