export interface Point {
  x: number;
  y: number;
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

// Room between a marker and its card.
export const CARD_GAP_PX = 12;

// Where the card of a marker at `anchor` goes, in the globe's own
// coordinates: below and right of the marker, flipped to the other side of
// it where that side has no room, and kept inside `visible` (the part of the
// globe the user can see now) as far as the card fits in it.
export function cardPlacement(anchor: Point, card: { width: number; height: number }, visible: Box): Point {
  const fits = (start: number, size: number, end: number) => start + size <= end;
  const right = anchor.x + CARD_GAP_PX;
  const left = anchor.x - CARD_GAP_PX - card.width;
  const below = anchor.y + CARD_GAP_PX;
  const above = anchor.y - CARD_GAP_PX - card.height;
  const x = fits(right, card.width, visible.right) || left < visible.left ? right : left;
  const y = fits(below, card.height, visible.bottom) || above < visible.top ? below : above;
  const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, Math.max(low, high)));
  return {
    x: clamp(x, visible.left, visible.right - card.width),
    y: clamp(y, visible.top, visible.bottom - card.height),
  };
}

// The part of `element` that shows on screen now: its box cut by every
// ancestor that clips its content and by the window; in the element's own
// coordinates.
export function visibleBox(element: HTMLElement): Box {
  const own = element.getBoundingClientRect();
  let box: Box = { left: own.left, top: own.top, right: own.right, bottom: own.bottom };
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const { overflowX, overflowY } = getComputedStyle(parent);
    if (overflowX === 'visible' && overflowY === 'visible') continue;
    const clip = parent.getBoundingClientRect();
    box = {
      left: Math.max(box.left, clip.left),
      top: Math.max(box.top, clip.top),
      right: Math.min(box.right, clip.right),
      bottom: Math.min(box.bottom, clip.bottom),
    };
  }
  const view = element.ownerDocument.defaultView;
  if (view) {
    box = {
      left: Math.max(box.left, 0),
      top: Math.max(box.top, 0),
      right: Math.min(box.right, view.innerWidth),
      bottom: Math.min(box.bottom, view.innerHeight),
    };
  }
  return {
    left: box.left - own.left,
    top: box.top - own.top,
    right: box.right - own.left,
    bottom: box.bottom - own.top,
  };
}
