import { describe, expect, it } from 'vitest';
import type { FormattedRosterItem } from '../../analytics/RosterFormatter';
import { listedRosterItems, shownRosterTotal, toggleRosterPin, visibleRosterRows } from './rosterSelection';

const row = (projectId: number, artist: string, revenue: number): FormattedRosterItem => ({
  projectId,
  artist,
  revenue,
  formattedRevenue: '',
  dueToArtist: 0,
  formattedDueToArtist: '',
  dueToArtistPct: '0.0%',
});

// Seven artists, revenue 700 down to 100; Gamma and Eta lack "the".
const items = [
  row(1, 'The Alpha', 700),
  row(2, 'The Beta', 600),
  row(3, 'Gamma', 500),
  row(4, 'The Delta', 400),
  row(5, 'The Epsilon', 300),
  row(6, 'The Zeta', 200),
  row(7, 'Eta', 100),
];

function view(search: string, pinned: number[]) {
  const listed = listedRosterItems(items, search);
  return {
    total: shownRosterTotal(items, listed, pinned),
    rows: visibleRosterRows(listed, pinned).map((r) => r.projectId),
  };
}

describe('roster selection', () => {
  it.each([
    ['no search, no pins: top five, total of all listed', '', [], 2800, [1, 2, 3, 4, 5]],
    ['search trimmed and case-folded', '  THE ', [], 2200, [1, 2, 4, 5, 6]],
    ['search matching nothing', 'omega', [], 0, []],
    ['pins shown only, in revenue order, even with more than five matching', '', [6, 2], 800, [2, 6]],
    // Pinned artists the search hides still make the headline; none of the
    // listed rows is pinned, so the list falls back to the top five.
    ['pinned artists hidden by the search still count', 'the', [3, 7], 600, [1, 2, 4, 5, 6]],
    ['pins partly hidden: total of all pins, rows of the visible ones', 'the', [3, 6], 700, [6]],
  ])('%s', (_, search, pinned, total, rows) => {
    expect(view(search, pinned)).toEqual({ total, rows });
  });

  it('sorts by revenue whatever order the items arrive in, counting non-numbers as 0', () => {
    const listed = listedRosterItems([row(1, 'a', Number.NaN), row(2, 'b', 5), row(3, 'c', 9)], '');
    expect(listed.map((r) => r.projectId)).toEqual([3, 2, 1]);
    expect(shownRosterTotal(listed, listed, [])).toBe(14);
  });
});

describe('toggleRosterPin', () => {
  it('refuses a sixth pin, returning the same list', () => {
    const five = [1, 2, 3, 4, 5];
    expect(toggleRosterPin(five, 6)).toBe(five);
  });

  it.each([
    ['pins', [1], 2, [1, 2]],
    ['unpins', [1, 2], 1, [2]],
  ])('%s', (_, pinned, id, expected) => {
    expect(toggleRosterPin(pinned, id)).toEqual(expected);
  });
});
