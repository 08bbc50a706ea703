import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { RosterRow, rosterBarPercent } from './RosterRow';

describe('rosterBarPercent', () => {
  it.each([
    [50, 200, 25],
    [300, 200, 100],
    [-10, 200, 0],
    [50, 0, 0],
    [50, -100, 0],
    [Number.NaN, 200, 0],
  ])('revenue %d of total %d covers %d %%', (revenue, total, expected) => {
    expect(rosterBarPercent(revenue, total)).toBe(expected);
  });
});

describe('RosterRow', () => {
  const item = {
    projectId: 42,
    artist: 'Ada',
    revenue: 2000,
    formattedRevenue: '€2,000',
    dueToArtist: 1234,
    formattedDueToArtist: '€1,234',
    dueToArtistPct: '61.7%',
  };

  it('shows the artist, the share with its percentage and the revenue, and hands back the project id', () => {
    const onClick = vi.fn();
    render(<RosterRow item={item} filteredTotal={8000} onClick={onClick} isPinned />);
    const button = screen.getByRole('button', { pressed: true });
    expect(button).toHaveTextContent('Ada€1,234 (61.7%)€2,000');
    expect((button.firstElementChild as HTMLElement).style.width).toBe('25%');
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledWith(42);
  });
});
