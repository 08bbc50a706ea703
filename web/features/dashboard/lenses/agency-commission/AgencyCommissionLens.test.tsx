import { fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { euros, FEBRUARY_TO_MARCH_2024 as period, lensAgainstStandin } from '../test-support/lensHarness';

describe('AgencyCommissionLens against the stand-in', () => {
  const lens = lensAgainstStandin(async () => (await import('./AgencyCommissionLens')).AgencyCommissionLens);

  const headline = () => euros(screen.getByText(/€/, { selector: '.amount-xl' }).textContent!);
  const eventCount = () => Number(screen.getByText(/^\d+ events$/).textContent!.split(' ')[0]);
  const scale = () => screen.getByText(/€/, { selector: 'span.rounded-full' }).textContent;
  const bars = () => screen.getAllByTestId('commission-bar').map((bar) => bar.style.height);
  const chipsAfter = (label: string) =>
    within(screen.getByRole('textbox', { name: label }).parentElement!.parentElement!).getAllByRole('button', {
      pressed: false,
    });

  it('narrows the figures by pinned artists and countries without fetching, on the unfiltered scale', async () => {
    const user = userEvent.setup();
    const onStateChange = vi.fn();
    const { env } = lens;
    lens.renderLens({ instanceId: 'c1', initialFilters: period, onStateChange });
    await screen.findByRole('heading', { name: 'Total Booking Agency Commissions' }, { timeout: 10_000 });
    expect(screen.getByText('Total Agency Commission Revenue')).toBeInTheDocument();
    expect(screen.getByText('QUILLORA')).toBeInTheDocument();
    expect(screen.getByText(/^Lens contributed by/)).toHaveTextContent('Lens contributed by QUILLORA');
    expect(screen.getAllByTestId('commission-column').map((column) => column.nextElementSibling!.textContent)).toEqual([
      'F',
      'M',
    ]);
    expect(screen.getByText('DATASET: Feb 2024, Mar 2024')).toBeInTheDocument();
    expect(onStateChange).toHaveBeenCalledWith({ pinnedProjectIds: [], pinnedCountries: [] });

    const total = headline();
    const events = eventCount();
    const unfilteredScale = scale();
    expect(bars()).toContain('100%');
    const unfilteredBars = bars();
    await env.standin.clearRequests();

    // Pin the first artist chip: lower headline and count, same scale.
    const artist = chipsAfter('Search artist')[0];
    await user.click(artist);
    expect(artist).toHaveAttribute('aria-pressed', 'true');
    expect(headline()).toBeLessThan(total);
    expect(eventCount()).toBeLessThan(events);
    expect(scale()).toBe(unfilteredScale);
    expect(bars()).not.toEqual(unfilteredBars);
    expect(onStateChange).toHaveBeenLastCalledWith({ pinnedProjectIds: [expect.any(Number)], pinnedCountries: [] });

    // Add a country: both must match.
    const artistOnly = headline();
    const country = chipsAfter('Search country').find((chip) => chip.textContent === 'Germany')!;
    await user.click(country);
    expect(headline()).toBeLessThanOrEqual(artistOnly);
    expect(onStateChange.mock.lastCall![0].pinnedCountries).toEqual(['Germany']);

    // Ten countries at most.
    await user.click(screen.getByRole('button', { name: 'Clear pinned artists' }));
    for (const chip of chipsAfter('Search country').slice(0, 10)) await user.click(chip);
    expect(onStateChange.mock.lastCall![0].pinnedCountries).toHaveLength(10);
    await user.click(chipsAfter('Search country')[0]);
    expect(onStateChange.mock.lastCall![0].pinnedCountries).toHaveLength(10);
    expect(await env.standin.requests('/functions/v1/kevra-fetch')).toEqual([]);

    // The chips follow their searches; the clear buttons empty them.
    await user.click(screen.getByRole('button', { name: 'Clear pinned countries' }));
    expect(headline()).toBe(total);
    await user.type(screen.getByRole('textbox', { name: 'Search country' }), '  KEN ');
    expect(chipsAfter('Search country').map((chip) => chip.textContent)).toEqual(['Kenya']);
    await user.click(screen.getByRole('button', { name: 'Clear country search' }));
    expect(chipsAfter('Search country').length).toBeGreaterThan(10);
  }, 30_000);

  it('shows a month in a tooltip after resting on its column', async () => {
    lens.renderLens({ instanceId: 'c2', initialFilters: period });
    await screen.findByRole('heading', { name: 'Total Booking Agency Commissions' }, { timeout: 10_000 });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      fireEvent.pointerEnter(screen.getAllByTestId('commission-column')[1], { clientX: 10, clientY: 10 });
      const tooltip = screen.getByRole('tooltip', { hidden: true });
      expect(tooltip).toHaveAttribute('aria-hidden', 'true');
      vi.advanceTimersByTime(200);
      await vi.waitFor(() => expect(tooltip).toHaveAttribute('aria-hidden', 'false'));
      expect(tooltip).toHaveTextContent(/^Mar 2024Commission€[\d,]+Events\d+$/);
    } finally {
      vi.useRealTimers();
    }
  }, 30_000);
});
