import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { hintOffset } from './hintOffset';
import { periodTexts } from './periodTexts';

describe('footer period texts', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 9, 15));
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ['more than three months as one text', '2025-03-01', '2025-08-31', ['Mar 2025 - Aug 2025']],
    ['three months listed', '2025-03-01', '2025-05-31', ['Mar 2025', 'Apr 2025', 'May 2025']],
    ['a start alone runs to the current month', '2025-09-10', null, ['Sep 2025', 'Oct 2025']],
    ['an end alone runs from the current month', null, '2026-03-01', ['Oct 2025 - Mar 2026']],
  ])('%s', (_case, start, end, expected) => {
    expect(periodTexts(start, end, ['ignored'])).toEqual(expected);
  });

  it.each([
    [['Oct 2025'], ['Oct 2025']],
    [['Jan 2025', 'Feb 2025', 'Mar 2025', 'Apr 2025'], ['Jan 2025 - Apr 2025']],
    [[], []],
  ])('without dates the view default %j gives %j', (defaults, expected) => {
    expect(periodTexts(null, null, defaults)).toEqual(expected);
  });
});

describe('hover hint offset', () => {
  const cluster = 120;
  it.each([
    ['date starts at the button', 'date', { left: 0, width: 32 }, 60, 0],
    ['status is centred on the button', 'status', { left: 40, width: 32 }, 40, 36],
    ['remove ends at the button', 'remove', { left: 88, width: 32 }, 40, 80],
    ['clamped at the left edge', 'status', { left: 0, width: 32 }, 60, 0],
    ['clamped at the right edge', 'date', { left: 88, width: 32 }, 60, 60],
    ['a label wider than the cluster stays at the left edge', 'remove', { left: 88, width: 32 }, 150, 0],
  ] as const)('%s', (_case, target, button, labelWidth, expected) => {
    expect(hintOffset(target, button, labelWidth, cluster)).toBe(expected);
  });
});
