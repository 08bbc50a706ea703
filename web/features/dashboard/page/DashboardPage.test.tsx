import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GlobalRefreshProvider, useGlobalRefresh } from '@/lib/data/GlobalRefreshProvider';
import { DataLayer } from '@/lib/data/layer/DataLayer';
import { memorySource } from '@/lib/data/test-support/memorySource';
import type { IntegrationRecord } from '@/lib/integrations/types';
import { installFakeShell, type FakeShell } from '@/test/fake-shell';
import { getMonthLabels } from '../analytics/dateRanges';
import { renderSignedIn, resetStorage } from '../framework/test-support/session';
import type { LensInstance } from '../framework/types';
import { DashboardPage } from './DashboardPage';

// The account service is not reachable here: the integrations provider is
// reduced to the selected KEVRA record, and the data layer reads in-memory
// agency data. Everything else is the real page with its real providers.
const selection = vi.hoisted(() => ({ kevra: null as IntegrationRecord | null }));
vi.mock('@/lib/integrations/IntegrationsProvider', () => ({
  useIntegrationsContext: () => ({
    loading: false,
    allIntegrations: [],
    getOwnerUserId: () => null,
    getSelectedIntegration: (platform: string) => (platform === 'kevra' ? selection.kevra : null),
  }),
}));
const agency = vi.hoisted(() => ({ current: null as null | { layer: unknown } }));
vi.mock('@/lib/data/DataLayerProvider', () => ({ useDataLayer: () => agency.current!.layer }));

const SETTINGS = '.settings.dat';
const LIST_KEY = 'dashboard_lens_instances-u1';

// Two events of one deal in the current month.
function currentMonthData() {
  const now = new Date();
  const start = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-10T20:00:00`;
  const event = (id: number) => ({ id, start, status: 'confirmed', project: { id: 1 }, deal: { id: 9 } });
  return memorySource({
    events: [event(1), event(2)],
    deals: [{ id: 9, due_to_artist: 1000, due_to_booker: 500 }],
    projects: [{ id: 1, title: 'Artist 1', archived: false }],
  });
}

let shell: FakeShell;
let source: ReturnType<typeof currentMonthData>;

function EpochProbe() {
  return <p>epoch {useGlobalRefresh().refreshEpoch}</p>;
}

async function openDashboard(stored: LensInstance[] | null) {
  if (stored) shell.files.set(SETTINGS, { [LIST_KEY]: stored });
  const view = await renderSignedIn(
    <GlobalRefreshProvider>
      <EpochProbe />
      <DashboardPage />
    </GlobalRefreshProvider>,
    'u1',
  );
  await waitFor(() => expect(shell.files.get(SETTINGS)?.[LIST_KEY]).toBeDefined());
  return view;
}

const storedList = () => shell.files.get(SETTINGS)?.[LIST_KEY];
const button = (name: string) => screen.queryByRole('button', { name });
const hint = () => screen.queryByText('to add lenses');
const totals: LensInstance = { instanceId: '1-a', typeId: 'totals', title: 'Season totals' };
const dealTypes: LensInstance = { instanceId: '2-b', typeId: 'deal-types', title: 'By status' };

beforeEach(() => {
  resetStorage();
  shell = installFakeShell();
  selection.kevra = null;
  source = currentMonthData();
  agency.current = { layer: new DataLayer(source.source).api };
  vi.spyOn(console, 'debug').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('lens grid and toolbar', () => {
  it('shows the hint and no toolbar on an empty dashboard', async () => {
    await openDashboard(null);
    expect(hint()).toBeInTheDocument();
    expect(screen.getByText('press')).toBeInTheDocument();
    expect(screen.getByText('/')).toBeInTheDocument();
    expect(button('Refresh')).toBeNull();
  });

  it('renders the stored lenses with their figures, and Clear leaves the hint and an empty stored list', async () => {
    await openDashboard([totals, dealTypes]);
    expect(await screen.findByText('Season totals')).toBeInTheDocument();
    expect(await screen.findByText('By status')).toBeInTheDocument();
    // The titles show while the figures load.
    expect(await screen.findByText('2 events')).toBeInTheDocument();
    expect(screen.getAllByText('€1,500').length).toBeGreaterThan(1);
    expect(screen.getByText('Total Net Revenue')).toBeInTheDocument();
    const thisMonth = getMonthLabels(null, null)[0];
    expect(screen.getByText(`DATASET: ${thisMonth}`)).toBeInTheDocument();
    expect(screen.getByText(new RegExp(`^DATASET: .*, ${thisMonth}, `))).toBeInTheDocument();
    expect(hint()).toBeNull();

    fireEvent.click(button('Clear')!);
    expect(hint()).toBeInTheDocument();
    expect(button('Refresh')).toBeNull();
    expect(source.calls.clearDataCache).toBe(1);
    await waitFor(() => expect(storedList()).toEqual([]));
  });

  it('counts hidden lenses for the toolbar, and Clear removes them too', async () => {
    selection.kevra = { isOwner: false, scopes: ['projects'] } as IntegrationRecord;
    await openDashboard([totals]);
    await waitFor(() => expect(button('Refresh')).toBeInTheDocument());
    expect(hint()).toBeInTheDocument();
    fireEvent.click(button('Clear')!);
    await waitFor(() => expect(storedList()).toEqual([]));
    expect(button('Refresh')).toBeNull();
  });

  it('Refresh twice 600 ms apart: two full refreshes, the spinner ends 1,000 ms after the first press', async () => {
    await openDashboard([totals]);
    expect(await screen.findByText('2 events')).toBeInTheDocument();
    const readsBefore = source.calls.events.length;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const spinner = () => screen.queryByRole('status', { name: 'Refreshing' });

    act(() => button('Refresh')!.click());
    expect(spinner()).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(600));
    act(() => button('Refresh')!.click());
    act(() => vi.advanceTimersByTime(399));
    expect(spinner()).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(spinner()).toBeNull();
    act(() => vi.advanceTimersByTime(600));
    expect(spinner()).toBeNull();

    expect(screen.getByText('epoch 2')).toBeInTheDocument();
    expect(source.calls.clearDataCache).toBe(2);
    vi.useRealTimers();
    // The emptied data layer reads the month again.
    await waitFor(() => expect(source.calls.events.length).toBeGreaterThan(readsBefore));
    expect(await screen.findByText('2 events')).toBeInTheDocument();
  });
});

describe('add-lens dialog', () => {
  const dialog = () => screen.queryByRole('dialog');
  const listed = () =>
    within(dialog()!)
      .queryAllByRole('listitem')
      .map((item) => item.textContent);

  it('searches names and descriptions regardless of case, and adds the chosen type', async () => {
    const user = userEvent.setup();
    await openDashboard([totals]);
    await user.click(await screen.findByRole('button', { name: 'Add' }));
    const search = screen.getByPlaceholderText('Search lenses...');
    expect(search).toHaveFocus();
    expect(listed()).toHaveLength(7);

    await user.type(search, 'ARTIST');
    const upper = listed();
    await user.clear(search);
    await user.type(search, 'artist');
    expect(listed()).toEqual(upper);
    // "Track commission by artist ..." matches too.
    expect(upper.map((text) => text!.slice(0, 18))).toEqual([
      'Revenue per Artist',
      'Top ArtistsTrack a',
      'Total Agency Commi',
    ]);

    // The commission lens is found by its description.
    for (const word of ['country', 'COUNTRY']) {
      await user.clear(search);
      await user.type(search, word);
      expect(listed()).toEqual([
        expect.stringMatching(/^Revenue Per Country/),
        expect.stringMatching(/^Total Agency Commission Revenue/),
      ]);
    }

    await user.clear(search);
    await user.type(search, 'nothing like this');
    expect(listed()).toEqual([]);

    await user.clear(search);
    await user.type(search, 'status');
    await user.click(within(dialog()!).getByRole('button', { name: /^Revenue Over Time/ }));
    expect(dialog()).toBeNull();
    await waitFor(() =>
      expect(storedList()).toEqual([
        totals,
        expect.objectContaining({ typeId: 'deal-types', title: 'Revenue Over Time' }),
      ]),
    );
    // The new lens has the focus, not the button that opened the dialog.
    expect(screen.getByRole('article', { name: 'Revenue Over Time' })).toHaveFocus();
  });

  it("hands a removed lens's focus to its neighbour, and the last one's to the lens area", async () => {
    const user = userEvent.setup();
    await openDashboard([totals, dealTypes]);
    const remove = async (title: string) => {
      const lens = await screen.findByRole('article', { name: title });
      await user.click(within(lens).getByRole('button', { name: 'Remove lens' }));
    };
    await remove('Season totals');
    expect(screen.getByRole('article', { name: 'By status' })).toHaveFocus();
    await remove('By status');
    expect(screen.getByRole('region', { name: 'Lens grid' })).toHaveFocus();
    expect(hint()).toBeInTheDocument();
  });

  it('closes from the backdrop and from "CLOSE PANEL" without adding, and starts each opening with an empty search', async () => {
    const user = userEvent.setup();
    await openDashboard(null);
    await user.keyboard('/');
    await user.type(screen.getByPlaceholderText('Search lenses...'), 'top');
    await user.click(screen.getByTestId('add-lens-backdrop'));
    expect(dialog()).toBeNull();

    await user.keyboard('/');
    expect(screen.getByPlaceholderText('Search lenses...')).toHaveValue('');
    await user.click(screen.getByRole('button', { name: 'CLOSE PANEL' }));
    expect(dialog()).toBeNull();
    expect(storedList()).toEqual([]);
  });

  it('keeps Tab inside the dialog and gives the focus back to "Add" when Escape closes it', async () => {
    const user = userEvent.setup();
    await openDashboard([totals]);
    const add = await screen.findByRole('button', { name: 'Add' });
    add.focus();
    await user.keyboard('{Enter}');
    const search = screen.getByPlaceholderText('Search lenses...');
    expect(search).toHaveFocus();
    await user.tab({ shift: true });
    expect(screen.getByRole('button', { name: 'CLOSE PANEL' })).toHaveFocus();
    await user.tab();
    expect(search).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(dialog()).toBeNull();
    expect(add).toHaveFocus();
  });

  it.each([
    ['a share of events and deals', ['events', 'deals'], ['Total Revenue', 'Revenue Over Time']],
    ['a share without scopes', undefined, []],
  ])('with %s lists only the types it allows', async (_case, scopes, names) => {
    selection.kevra = { isOwner: false, scopes } as IntegrationRecord;
    const user = userEvent.setup();
    await openDashboard(null);
    await user.keyboard('/');
    expect(listed().map((text) => names.find((name) => text!.startsWith(name)))).toEqual(names);
    expect(listed()).toHaveLength(names.length);
  });
});
