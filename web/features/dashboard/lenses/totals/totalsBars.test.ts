import { describe, expect, it } from 'vitest';
import { totalsBarWidths } from './totalsBars';

describe('totalsBarWidths', () => {
  it.each([
    ['an ordinary split', 1000, 300, 700, { net: 100, booker: 30, artist: 70 }],
    ['net 0 with a booker share', 0, 500, -500, { net: 0, booker: 0, artist: 0 }],
    ['booker above the net total', 1000, 1500, -500, { net: 100, booker: 100, artist: 0 }],
    ['a negative net total', -200, 100, -300, { net: 0, booker: 0, artist: 0 }],
    ['a net total that is not a number', Number.NaN, 100, 100, { net: 0, booker: 0, artist: 0 }],
    ['a share that is not a number', 400, undefined, 100, { net: 100, booker: 0, artist: 25 }],
  ])('%s', (_case, net, booker, artist, widths) => {
    expect(
      totalsBarWidths({
        numericNetRevenueTotal: net as number,
        numericDueToBookerTotal: booker as number,
        numericDueToArtistTotal: artist as number,
      }),
    ).toEqual(widths);
  });
});
