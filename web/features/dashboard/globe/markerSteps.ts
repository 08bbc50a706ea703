// Keyboard stepping through the markers of the focused globe. Index -1 is
// the globe itself, with no marker shown. Tab shows the next marker and,
// past the last one, lets the key move the focus on out of the globe;
// Shift+Tab shows the previous one, then the globe itself, then lets the key
// move the focus back out.
export interface MarkerStep {
  index: number;
  // Whether the key stays with the globe rather than moving the focus.
  handled: boolean;
}

export function stepMarker(current: number, count: number, backwards: boolean): MarkerStep {
  if (backwards)
    return current >= 0 ? { index: Math.min(current, count) - 1, handled: true } : { index: -1, handled: false };
  return current + 1 < count ? { index: current + 1, handled: true } : { index: -1, handled: false };
}
