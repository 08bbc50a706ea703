import { describe, expect, it } from 'vitest';
import { tooltipPlacement } from './ChartTooltip';

describe('tooltipPlacement', () => {
  it.each([
    [
      'left half: 10 px right of and above the pointer',
      100,
      80,
      { left: 110, top: 70, transform: 'translateY(-100%)' },
    ],
    ['middle still counts as the left half', 200, 80, { left: 210, top: 70, transform: 'translateY(-100%)' }],
    [
      'right half: right edge 10 px left of the pointer',
      300,
      80,
      { left: 290, top: 70, transform: 'translate(-100%, -100%)' },
    ],
  ])('%s', (_case, x, y, placement) => {
    expect(tooltipPlacement(x, y, 400)).toEqual(placement);
  });
});
