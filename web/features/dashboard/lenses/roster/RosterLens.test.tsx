import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { euros, FEBRUARY_TO_MARCH_2024 as period, lensAgainstStandin } from '../test-support/lensHarness';

describe('RosterLens against the stand-in', () => {
  const lens = lensAgainstStandin(async () => (await import('./RosterLens')).RosterLens);

  const rowNamed = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}`) });
  const headline = () => screen.getByText(/^€/, { selector: '.amount-xl' }).textContent!;
  const listed = () => screen.getAllByRole('listitem');

  it('lists the top five, shows only pinned rows, and keeps the total of pins the search hides', async () => {
    const user = userEvent.setup();
    const onStateChange = vi.fn();
    lens.renderLens({ instanceId: 'r1', initialFilters: period, onStateChange });
    await screen.findByRole('heading', { name: 'Total Net Revenue of Selected Roster' }, { timeout: 10_000 });
    expect(onStateChange).toHaveBeenCalledWith({ pinnedProjectIds: [] });
    expect(screen.getByText('Roster')).toBeInTheDocument();

    const top = listed().map((item) => item.querySelector('.font-extrabold')!.textContent!);
    expect(top).toHaveLength(5);

    // A pinned row hides the unpinned ones, so each further pin is found by search.
    const search = screen.getByRole('textbox', { name: 'Search artist' });
    const pinBySearch = async (name: string) => {
      await user.type(search, name);
      await user.click(rowNamed(name));
      await user.clear(search);
    };
    await user.click(rowNamed(top[0]));
    expect(listed()).toHaveLength(1);
    await pinBySearch(top[1]);
    expect(listed()).toHaveLength(2);
    const pinnedTotal = screen
      .getAllByRole('button', { pressed: true })
      .map((row) => euros(row.lastElementChild!.lastElementChild!.textContent!))
      .reduce((a, b) => a + b, 0);
    // The headline sums the unrounded revenues.
    expect(Math.abs(euros(headline()) - pinnedTotal)).toBeLessThanOrEqual(1);

    // The search hides both pins: the list falls back to the matching rows,
    // the headline still sums the pins.
    await user.type(search, `  ${top[4].toUpperCase()} `);
    expect(listed().map((item) => item.textContent)).toEqual([expect.stringContaining(top[4])]);
    expect(Math.abs(euros(headline()) - pinnedTotal)).toBeLessThanOrEqual(1);
    await user.clear(search);

    for (const name of top.slice(2)) await pinBySearch(name);
    expect(onStateChange.mock.lastCall![0].pinnedProjectIds).toHaveLength(5);
    expect(screen.getAllByRole('button', { pressed: true })).toHaveLength(5);

    await user.click(screen.getByRole('button', { name: /Clear pinned artists/ }));
    await waitFor(() => expect(listed()).toHaveLength(5));
    expect(onStateChange).toHaveBeenLastCalledWith({ pinnedProjectIds: [] });
  }, 30_000);

  it('keeps at most five of the pins stored with the instance', async () => {
    const onStateChange = vi.fn();
    const stored = [11, 12, 13, 14, 15, 16, 17];
    lens.renderLens({
      instanceId: 'r2',
      initialFilters: period,
      initialState: { pinnedProjectIds: stored },
      onStateChange,
    });
    await screen.findByRole('heading', { name: 'Total Net Revenue of Selected Roster' }, { timeout: 10_000 });
    expect(onStateChange).toHaveBeenCalledWith({ pinnedProjectIds: stored.slice(0, 5) });
  }, 30_000);
});
