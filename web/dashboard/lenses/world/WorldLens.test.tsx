import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { GlobeProps } from '../../globe/Globe';
import type { GlobeCardRecord } from '../../globe/globeTypes';
import { lensAgainstStandin, MARCH_2024 } from '../test-support/lensHarness';

// jsdom has no WebGL: the globe is replaced by a probe of what the lens
// hands it (the window tests drive the real one).
vi.mock('../../globe/Globe', () => ({
  Globe: ({ eventLocations = [], enrichedEvents = [] }: GlobeProps<GlobeCardRecord>) => (
    <div
      data-testid="globe-probe"
      data-markers={JSON.stringify(eventLocations)}
      data-artists={JSON.stringify(enrichedEvents.map((event) => event.artist))}
    />
  ),
}));

// Months of the demo dataset that never move.
const march2024 = MARCH_2024;
const february2024 = { startDate: '2024-02-01', endDate: '2024-02-29', statuses: [] };

let useLensCache: typeof import('../../framework/LensCacheProvider').useLensCache;

function CacheProbe() {
  const entry = useLensCache().getCache('world');
  return <p data-testid="world-cache">{entry ? JSON.stringify(entry.filters) : 'none'}</p>;
}

describe('WorldLens against the stand-in', () => {
  const lens = lensAgainstStandin(async () => (await import('./WorldLens')).WorldLens);
  beforeAll(async () => {
    ({ useLensCache } = await import('../../framework/LensCacheProvider'));
  });

  const globe = () => screen.getByTestId('globe-probe');
  const markers = () => JSON.parse(globe().dataset.markers!) as { lat: number; lng: number; status: string }[];
  const globeArtists = () => JSON.parse(globe().dataset.artists!) as string[];
  const list = () => screen.getByTestId('world-artists');
  const entries = () => within(list()).getAllByRole('button');
  const entryName = (entry: HTMLElement) => entry.firstElementChild!.textContent!;

  it('puts every event on the globe, narrows it to pinned artists, and narrows only the list by search', async () => {
    const user = userEvent.setup();
    const onStateChange = vi.fn();
    const onFiltersChange = vi.fn();
    lens.renderLens({
      instanceId: 'w1',
      initialFilters: { ...march2024, statuses: ['confirmed'] },
      onStateChange,
      onFiltersChange,
    });
    await waitFor(() => expect(globe()).toBeInTheDocument(), { timeout: 10_000 });
    expect(screen.getByText('World')).toBeInTheDocument();
    expect(onStateChange).toHaveBeenCalledWith({ pinnedProjectIds: [] });
    expect(screen.getByText('World').closest('.lens-container')!.className).toContain('col-span-full');

    // Every status shows, though the stored filters named one.
    const all = markers();
    expect(all.length).toBeGreaterThan(300);
    expect(new Set(all.map((marker) => marker.status.toLowerCase()))).toEqual(
      new Set(['confirmed', 'option', 'interest', 'cancelled']),
    );
    const names = entries().map(entryName);
    expect(names.length).toBeGreaterThan(3);
    const figures = entries().map((entry) => entry.lastElementChild!.textContent!);
    expect(figures[0]).toMatch(/^\d+ • €[\d,]+$/);
    const revenues = figures.map((text) => Number(text.split('€')[1].replace(/,/g, '')));
    expect(revenues).toEqual([...revenues].sort((a, b) => b - a));

    // One pin: only that artist's events; pinned artists lead the list.
    const last = names[names.length - 1];
    await user.click(entries()[names.length - 1]);
    expect(globeArtists().length).toBeGreaterThan(0);
    expect(new Set(globeArtists())).toEqual(new Set([last]));
    expect(markers()).toHaveLength(Number(figures[names.length - 1].split(' ')[0]));
    expect(entries()[0]).toHaveAttribute('aria-pressed', 'true');
    expect(entryName(entries()[0])).toBe(last);
    expect(onStateChange).toHaveBeenLastCalledWith({ pinnedProjectIds: [expect.any(Number)] });

    // Pins have no limit; a search narrows the list, not the globe.
    for (const entry of entries().slice(1)) await user.click(entry);
    expect(markers()).toHaveLength(all.length);
    expect(onStateChange.mock.lastCall![0].pinnedProjectIds).toHaveLength(names.length);
    await user.type(screen.getByRole('textbox', { name: 'Search artist' }), names[0].slice(0, 3).toUpperCase());
    expect(entries().length).toBeLessThan(names.length);
    expect(markers()).toHaveLength(all.length);
    expect(screen.queryByRole('button', { name: 'Clear search' })).toBeNull();
    expect(onFiltersChange).not.toHaveBeenCalled();
  }, 30_000);

  it('shares one cache entry between world lenses of different ranges', async () => {
    const { Lens: WorldLens } = lens;
    const { rerender } = lens.render(
      <>
        <CacheProbe />
        <WorldLens instanceId="a" initialFilters={march2024} />
      </>,
    );
    await waitFor(() => expect(screen.getByTestId('world-cache')).toHaveTextContent('2024-03-01'), { timeout: 10_000 });
    rerender(
      <>
        <CacheProbe />
        <WorldLens instanceId="a" initialFilters={march2024} />
        <WorldLens instanceId="b" initialFilters={february2024} />
      </>,
    );
    await waitFor(() => expect(screen.getByTestId('world-cache')).toHaveTextContent('2024-02-01'), { timeout: 10_000 });
    await waitFor(() => expect(screen.getAllByTestId('globe-probe')).toHaveLength(2));
    const retrieved = screen.getAllByText(/^Last data retrieved at/).map((line) => line.textContent);
    expect(retrieved).toHaveLength(2);
    expect(retrieved[0]).toBe(retrieved[1]);
  }, 30_000);
});
