import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { LensViewProps } from '../../framework/types';
import { FEBRUARY_TO_MARCH_2024 as period, lensAgainstStandin } from '../test-support/lensHarness';

describe('TimeLens against the stand-in', () => {
  const lens = lensAgainstStandin(async () => (await import('./TimeLens')).TimeLens);

  function renderLens(props: Partial<LensViewProps> = {}) {
    const onStateChange = vi.fn();
    lens.renderLens({ instanceId: 't1', initialFilters: period, onStateChange, ...props });
    return { onStateChange };
  }

  const heading = () =>
    screen.findByRole('heading', { name: /^Net Revenue \(Selected Artists\)/ }, { timeout: 10_000 });
  const chips = () => screen.getAllByRole('button').filter((button) => button.hasAttribute('aria-pressed'));

  it('charts the top five, narrows only the chips by search, and follows pins back to the top five', async () => {
    const user = userEvent.setup();
    const { onStateChange } = renderLens();
    expect(await heading()).toHaveTextContent('Net Revenue (Selected Artists) | 5 artists');
    expect(onStateChange).toHaveBeenCalledWith({ pinnedProjectIds: [] });
    expect(screen.getByText('Feb')).toBeInTheDocument();
    expect(screen.getByText('Mar')).toBeInTheDocument();

    const names = chips().map((chip) => chip.textContent);
    expect(names.length).toBeGreaterThan(5);
    expect(names).toEqual([...names].sort((a, b) => a!.localeCompare(b!)));

    const last = names[names.length - 1]!;
    await user.type(screen.getByRole('textbox', { name: 'Search artist' }), last.slice(0, 4).toUpperCase());
    expect(chips().map((chip) => chip.textContent)).toEqual(
      names.filter((n) => n!.toLowerCase().includes(last.slice(0, 4).toLowerCase())),
    );
    expect(await heading()).toHaveTextContent('| 5 artists');

    await user.click(screen.getByRole('button', { name: last }));
    await waitFor(() => expect(screen.getByRole('button', { name: last })).toHaveAttribute('aria-pressed', 'true'));
    expect(onStateChange).toHaveBeenLastCalledWith({ pinnedProjectIds: [expect.any(Number)] });
    await waitFor(async () => expect(await heading()).toHaveTextContent('| 1 artist'), { timeout: 10_000 });
    const legend = screen.getAllByRole('listitem').map((item) => item.textContent);
    expect(legend).toEqual([last]);

    await user.click(screen.getByRole('button', { name: 'Clear search' }));
    await user.click(screen.getByRole('button', { name: last }));
    expect(onStateChange).toHaveBeenLastCalledWith({ pinnedProjectIds: [] });
    await waitFor(async () => expect(await heading()).toHaveTextContent('| 5 artists'), { timeout: 10_000 });
    expect(screen.queryByRole('button', { name: 'Clear pinned artists' })).not.toBeInTheDocument();
  }, 30_000);

  it('starts from stored pins and the "Time" title, and clears every pin at once', async () => {
    const user = userEvent.setup();
    const { onStateChange } = renderLens({ initialState: { pinnedProjectIds: [1, 2] } });
    await heading();
    expect(onStateChange).toHaveBeenCalledWith({ pinnedProjectIds: [1, 2] });
    expect(screen.getByText('Time')).toBeInTheDocument();
    expect(screen.getAllByRole('button', { pressed: true }).length).toBeGreaterThan(0);

    await user.click(screen.getByRole('button', { name: 'Clear pinned artists' }));
    expect(onStateChange).toHaveBeenLastCalledWith({ pinnedProjectIds: [] });
    await waitFor(async () => expect(await heading()).toHaveTextContent('| 5 artists'), { timeout: 10_000 });
  }, 30_000);
});
