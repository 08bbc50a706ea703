import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { GlobeProps } from '../../globe/Globe';
import type { GlobeCardRecord } from '../../globe/globeTypes';
import { lensAgainstStandin, MARCH_2024 } from '../test-support/lensHarness';

// Every globe ever put on screen: the title of its lens and its markers.
const shownGlobes = vi.hoisted(() => [] as { lens: string | null; markers: string }[]);

// jsdom has no WebGL: the globe is replaced by a probe of what the lens
// hands it (the window tests drive the real one).
vi.mock('../../globe/Globe', async () => {
  const { useLayoutEffect, useRef } = await import('react');
  return {
    Globe: function GlobeProbe({ eventLocations = [], enrichedEvents = [] }: GlobeProps<GlobeCardRecord>) {
      const probe = useRef<HTMLDivElement>(null);
      const markers = JSON.stringify(eventLocations);
      useLayoutEffect(() => {
        shownGlobes.push({ lens: probe.current!.closest('article')!.getAttribute('aria-label'), markers });
      });
      return (
        <div
          ref={probe}
          data-testid="globe-probe"
          data-markers={markers}
          data-artists={JSON.stringify(enrichedEvents.map((event) => event.artist))}
        />
      );
    },
  };
});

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

  it('never shows one world lens the figures of another with a different range', async () => {
    const user = userEvent.setup();
    const { Lens: WorldLens } = lens;
    const february = () => screen.getByRole('article', { name: 'February' });
    const globeIn = (article: HTMLElement) => within(article).queryByTestId('globe-probe');
    const { rerender } = lens.render(<WorldLens instanceId="b" title="February" initialFilters={february2024} />);
    await waitFor(() => expect(globeIn(february())).not.toBeNull(), { timeout: 10_000 });
    const februaryMarkers = globeIn(february())!.dataset.markers!;
    // The March lens fetches last, so the shared entry holds its figures.
    rerender(
      <>
        <WorldLens instanceId="b" title="February" initialFilters={february2024} />
        <WorldLens instanceId="a" title="March" initialFilters={march2024} />
      </>,
    );
    const march = () => screen.getByRole('article', { name: 'March' });
    await waitFor(() => expect(globeIn(march())).not.toBeNull(), { timeout: 10_000 });
    const marchMarkers = globeIn(march())!.dataset.markers!;
    expect(marchMarkers).not.toBe(februaryMarkers);

    // The February lens asks for a range that fails, then for February again.
    const failures = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const setStartYear = async (year: string) => {
      await user.click(within(february()).getByRole('button', { name: 'date range' }));
      const field = within(february()).getByRole('textbox', { name: 'Start year' });
      await user.clear(field);
      await user.type(field, year);
      await user.click(within(february()).getByRole('button', { name: 'Submit' }));
    };
    await setStartYear('202');
    await waitFor(() => expect(within(february()).getByRole('alert')).toHaveTextContent('Failed to load world data'));
    await setStartYear('2024');
    await waitFor(() => expect(globeIn(february())?.dataset.markers).toBe(februaryMarkers), { timeout: 10_000 });

    const shownIn = (title: string) =>
      new Set(shownGlobes.filter((shown) => shown.lens === title).map((shown) => shown.markers));
    expect(shownIn('February')).toEqual(new Set([februaryMarkers]));
    expect(shownIn('March')).toEqual(new Set([marchMarkers]));
    failures.mockRestore();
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
