import { describe, expect, it } from 'vitest';
import { stepMarker } from './markerSteps';

describe('stepping through the markers by keyboard', () => {
  it.each([
    ['Tab from the globe shows the first marker', -1, 3, false, { index: 0, handled: true }],
    ['Tab shows the next marker', 0, 3, false, { index: 1, handled: true }],
    ['Tab past the last marker leaves the globe', 2, 3, false, { index: -1, handled: false }],
    ['Tab on a globe without markers leaves it', -1, 0, false, { index: -1, handled: false }],
    ['Shift+Tab shows the previous marker', 2, 3, true, { index: 1, handled: true }],
    ['Shift+Tab from the first marker returns to the globe', 0, 3, true, { index: -1, handled: true }],
    ['Shift+Tab from the globe leaves it backwards', -1, 3, true, { index: -1, handled: false }],
    ['a marker gone with new data steps back from the end', 5, 3, true, { index: 2, handled: true }],
  ])('%s', (_name, current, count, backwards, step) => {
    expect(stepMarker(current, count, backwards)).toEqual(step);
  });
});
