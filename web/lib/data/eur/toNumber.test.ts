import { describe, expect, it } from 'vitest';
import { toNumber } from './toNumber';

describe('toNumber', () => {
  it.each([
    [150, 150],
    [-2.5, -2.5],
    ['40', 40],
    ['  12.5 EUR', 12.5],
    ['1e3', 1000],
    ['.5', 0.5],
    [0, 0],
  ])('%j gives %j', (value, expected) => {
    expect(toNumber(value)).toBe(expected);
  });

  it.each([[undefined], [null], [''], ['EUR 12'], ['abc'], [Number.NaN], [Infinity], ['Infinity'], [{}]])(
    '%j gives none',
    (value) => {
      expect(toNumber(value)).toBeUndefined();
    },
  );
});
