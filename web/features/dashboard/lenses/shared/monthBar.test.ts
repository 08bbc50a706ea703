import { expect, it } from 'vitest';
import { monthBar } from './monthBar';

it.each([
  ['the highest month fills the column and carries no amount (the scale pill shows it)', 900, 900, 100, false],
  ['a lower month: its share of the scale, with its amount', 450, 900, 50, true],
  ['a pinned view keeps the unfiltered scale', 90, 900, 10, true],
  ['an empty month', 0, 900, 0, false],
  ['no commission anywhere', 0, 0, 0, false],
  ['a refund month draws nothing', -50, 900, 0, false],
  ['a missing amount counts 0', Number.NaN, 900, 0, false],
])('%s', (_case, amount, max, percent, showsAmount) => {
  expect(monthBar(amount, max)).toEqual({ percent, showsAmount });
});
