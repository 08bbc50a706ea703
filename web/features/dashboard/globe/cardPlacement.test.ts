import { describe, expect, it } from 'vitest';
import { cardPlacement } from './cardPlacement';

const card = { width: 300, height: 150 };
const whole = { left: 0, top: 0, right: 800, bottom: 450 };

describe("a marker card's place", () => {
  it.each([
    ['below and right of the marker where there is room', { x: 100, y: 100 }, whole, { x: 112, y: 112 }],
    ['left of a marker near the right edge', { x: 700, y: 100 }, whole, { x: 388, y: 112 }],
    ['above a marker near the bottom edge', { x: 100, y: 400 }, whole, { x: 112, y: 238 }],
    // The lens area is scrolled so that only the top 200 px of the globe show.
    ['above a marker when only the globe top shows', { x: 100, y: 180 }, { ...whole, bottom: 200 }, { x: 112, y: 18 }],
    // The top is scrolled away: a card above the marker would be hidden.
    [
      'inside the shown part when neither side has room',
      { x: 100, y: 330 },
      { ...whole, top: 250 },
      { x: 112, y: 300 },
    ],
    [
      "at the shown part's start when it is smaller than the card",
      { x: 10, y: 10 },
      { ...whole, bottom: 100 },
      { x: 22, y: 0 },
    ],
  ])('%s', (_name, anchor, visible, place) => {
    expect(cardPlacement(anchor, card, visible)).toEqual(place);
  });
});
