import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { euros, lensAgainstStandin, MARCH_2024 } from '../test-support/lensHarness';

// The demo dataset's busiest month: venues on every continent and one without a country.
const march2024 = MARCH_2024;

describe('GeoLens against the stand-in', () => {
  const lens = lensAgainstStandin(async () => (await import('./GeoLens')).GeoLens);

  const headline = () => euros(screen.getByText(/€/, { selector: '.amount-xl' }).textContent!);
  const rowButtons = () => within(screen.getByRole('list')).getAllByRole('button');
  const rowName = (button: HTMLElement) => button.querySelector('.font-extrabold')!.textContent!;
  const rowGross = (button: HTMLElement) => euros(button.firstElementChild!.lastElementChild!.textContent!);

  it('ranks five countries, sets "Unknown" apart, and narrows by continent and pins', async () => {
    const user = userEvent.setup();
    const onStateChange = vi.fn();
    lens.renderLens({ instanceId: 'g1', initialFilters: march2024, onStateChange });
    await screen.findByRole('heading', { name: 'Total Net Revenue' }, { timeout: 10_000 });
    expect(screen.getByText('Geo')).toBeInTheDocument();
    expect(screen.getByText(/^\d+ events$/, { selector: '.font-anon' })).toHaveTextContent(/^4\d\d events$/);
    expect(onStateChange).toHaveBeenCalledWith({ pinnedCountries: [] });

    const top = rowButtons();
    expect(top).toHaveLength(5);
    const grosses = top.map(rowGross);
    expect(grosses).toEqual([...grosses].sort((a, b) => b - a));
    // "Germany", " Germany" and "Deutschland" are one country.
    expect(top.map(rowName).filter((name) => /germany|deutschland/i.test(name)).length).toBeLessThanOrEqual(1);
    const unknown = screen.getByTestId('unknown-country');
    expect(within(unknown).getByText('Unknown')).toBeInTheDocument();
    expect(unknown.querySelector('svg')).toBeNull();
    const everything = headline();

    // The presets come from the continent mapping.
    const europe = await screen.findByRole('button', { name: 'Europe' }, { timeout: 10_000 });
    expect(JSON.parse(sessionStorage.getItem('geo_continent_list_v1')!)).toContain('Germany');
    await user.click(europe);
    expect(europe).toHaveAttribute('aria-pressed', 'true');
    expect(europe.className).toContain('gradient-red');
    expect(screen.getByRole('textbox', { name: 'Search country' })).toBeDisabled();
    expect(screen.queryByTestId('unknown-country')).toBeNull();
    const european = rowButtons().map(rowName);
    expect(european.length).toBeGreaterThan(5);
    expect(european).toEqual(expect.arrayContaining(['Germany', 'France', 'Poland', 'Norway']));
    expect(headline()).toBe(
      rowButtons()
        .map(rowGross)
        .reduce((a, b) => a + b, 0),
    );
    expect(headline()).toBeLessThan(everything);

    // Pinning from the continent's list leaves the continent.
    await user.click(rowButtons().find((button) => rowName(button) === 'Norway')!);
    expect(europe).toHaveAttribute('aria-pressed', 'false');
    expect(screen.getByRole('textbox', { name: 'Search country' })).toBeEnabled();
    expect(rowButtons().map(rowName)).toEqual(['Norway']);
    expect(rowButtons()[0]).toHaveAttribute('aria-pressed', 'true');
    expect(headline()).toBe(rowGross(rowButtons()[0]));
    expect(onStateChange).toHaveBeenLastCalledWith({ pinnedCountries: ['Norway'] });

    // A search that hides the pin lists the top unpinned matches; the headline stays the pin's.
    await user.type(screen.getByRole('textbox', { name: 'Search country' }), 'AN');
    expect(
      rowButtons()
        .map(rowName)
        .every((name) => name.toLowerCase().includes('an')),
    ).toBe(true);
    expect(rowButtons().every((button) => button.getAttribute('aria-pressed') === 'false')).toBe(true);
    await user.click(screen.getByRole('button', { name: /Clear pinned countries/ }));
    expect(onStateChange).toHaveBeenLastCalledWith({ pinnedCountries: [] });
    await user.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(headline()).toBe(everything);
    expect(screen.getByTestId('unknown-country')).toBeInTheDocument();
  }, 30_000);

  it('shows "No data for selected period." for a month without events', async () => {
    lens.renderLens({
      instanceId: 'g2',
      initialFilters: { startDate: '2024-04-01', endDate: '2024-04-30', statuses: [] },
    });
    expect(await screen.findByText('No data for selected period.', {}, { timeout: 10_000 })).toBeInTheDocument();
    expect(screen.getByText('0 events')).toBeInTheDocument();
    expect(screen.queryByText(/No-location gross/)).toBeNull();
  }, 30_000);
});
