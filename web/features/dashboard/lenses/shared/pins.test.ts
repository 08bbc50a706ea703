import { describe, expect, it } from 'vitest';
import { toggleArtistPin, toggleCountryPin, togglePin } from './pins';

describe('toggleArtistPin', () => {
  const ten = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];

  it('refuses an eleventh pin, returning the same list so nothing changes', () => {
    expect(toggleArtistPin(ten, 11)).toBe(ten);
  });

  it.each([
    ['pins an artist', [1], 2, [1, 2]],
    ['unpins a pinned artist at any place', [1, 2, 3], 2, [1, 3]],
    ['unpins the last pin back to no pins', [7], 7, []],
    ['unpins even when ten are pinned', ten, 10, ten.slice(0, 9)],
  ])('%s', (_, pinned, id, expected) => {
    expect(toggleArtistPin(pinned, id)).toEqual(expected);
  });
});

it('pins up to ten countries and unpins any', () => {
  const ten = ['Germany', 'France', 'Spain', 'Italy', 'Japan', 'Brazil', 'Canada', 'Chile', 'Kenya', 'India'];
  expect(toggleCountryPin(ten.slice(0, 9), 'Peru')).toHaveLength(10);
  expect(toggleCountryPin(ten, 'Peru')).toBe(ten);
  expect(toggleCountryPin(ten, 'Spain')).not.toContain('Spain');
});

it('pins without limit when none is given', () => {
  const many = Array.from({ length: 25 }, (_, i) => i);
  expect(togglePin(many, 99)).toHaveLength(26);
});
