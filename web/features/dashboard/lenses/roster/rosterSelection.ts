import type { FormattedRosterItem } from '../../analytics/RosterFormatter';
import { amountOf } from '../../analytics/money';
import { togglePin } from '../shared/pins';

export const MAX_PINNED_ROSTER = 5;
const TOP_ROWS = 5;

const sumRevenue = (items: readonly FormattedRosterItem[]) =>
  items.reduce((sum, item) => sum + amountOf(item.revenue), 0);

// Items whose artist contains the trimmed, case-folded search, largest revenue first.
export function listedRosterItems(items: readonly FormattedRosterItem[], search: string): FormattedRosterItem[] {
  const needle = search.trim().toLowerCase();
  return items
    .filter((item) => String(item.artist).toLowerCase().includes(needle))
    .sort((a, b) => amountOf(b.revenue) - amountOf(a.revenue));
}

// With pins the headline is the pinned artists' revenue, including pins the
// search hides; without pins it is the listed items' revenue.
export function shownRosterTotal(
  items: readonly FormattedRosterItem[],
  listed: readonly FormattedRosterItem[],
  pinned: readonly number[],
): number {
  if (pinned.length === 0) return sumRevenue(listed);
  return sumRevenue(items.filter((item) => pinned.includes(item.projectId)));
}

// The pinned listed rows when there are any, else the top of the list.
export function visibleRosterRows(
  listed: readonly FormattedRosterItem[],
  pinned: readonly number[],
): FormattedRosterItem[] {
  const pinnedRows = listed.filter((item) => pinned.includes(item.projectId));
  return pinnedRows.length > 0 ? pinnedRows : listed.slice(0, TOP_ROWS);
}

export const toggleRosterPin = (pinned: readonly number[], projectId: number) =>
  togglePin(pinned, projectId, MAX_PINNED_ROSTER);
