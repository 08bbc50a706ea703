import { describe, expect, it } from 'vitest';
import { globeSummary } from './globeSummary';

describe('the globe in words', () => {
  it.each([
    [[], 'No events on the globe.'],
    [[{ lat: 0, lng: 0, status: 'Confirmed' }], '1 event on the globe: 1 confirmed.'],
    [
      [
        { lat: 0, lng: 0, status: 'option' },
        { lat: 1, lng: 1, status: 'declined' },
        { lat: 2, lng: 2, status: 'confirmed' },
        { lat: 3, lng: 3, status: null },
        { lat: 4, lng: 4, status: 'OPTION' },
      ],
      '5 events on the globe: 1 confirmed, 2 option, 2 other.',
    ],
  ])('%j reads "%s"', (markers, text) => expect(globeSummary(markers)).toBe(text));
});
