import { resolve } from 'node:path';
import { createJiti } from 'jiti';
import { REPO_ROOT } from './paths';
import type { Standin } from './standin';

// The application's own data service, data layer and analytics, loaded in the
// test process and signed in as the page's user, so that a test can say what
// each lens must show for a range and status filter.

const WEB_DIR = resolve(REPO_ROOT, 'web');

export interface LensFilterInput {
  startDate: string | null;
  endDate: string | null;
  statuses: string[];
}

export interface ExpectedFigures {
  totals: { headline: string; eventsCount: number };
  dealTypes: { headline: string; labels: string[] };
  time: { headline: string; seriesNames: string[]; projects: { id: number; name: string; total: number }[] };
  roster: { headline: string; items: { projectId: number; artist: string }[] };
}

export const NO_FILTERS: LensFilterInput = { startDate: null, endDate: null, statuses: [] };

type Module = Record<string, any>;

export async function signInAnalytics(standin: Standin, email: string) {
  // The account client wants a WebSocket constructor; no realtime channel is opened.
  (globalThis as { WebSocket?: unknown }).WebSocket ??= class {};
  const jiti = createJiti(import.meta.url, { alias: { '@': WEB_DIR } });
  // One module at a time: imports in parallel can evaluate a shared module
  // twice, leaving the data service with an account client nobody signed in.
  const modules: Module[] = [];
  for (const path of [
    'lib/auth/client.ts',
    'test/accountSession.ts',
    'lib/settings.ts',
    'lib/data/DataService.ts',
    'lib/data/layer/DataLayer.ts',
    'features/dashboard/analytics/TotalsService.ts',
    'features/dashboard/analytics/TotalsFormatter.ts',
    'features/dashboard/analytics/RosterService.ts',
    'features/dashboard/analytics/MonthlyStatusRevenueService.ts',
    'features/dashboard/analytics/ArtistTimeSeriesService.ts',
    'features/dashboard/analytics/formatters.ts',
    'features/dashboard/analytics/dateRanges.ts',
  ]) {
    modules.push(await jiti.import<Module>(resolve(WEB_DIR, path)));
  }
  const [
    { centralAuthClient },
    { signInWithCode, addKevraIntegration },
    { APP_UUID },
    { DataService },
    { DataLayer },
    { TotalsService },
    { TotalsFormatter },
    { RosterService },
    { MonthlyStatusRevenueService },
    { ArtistTimeSeriesService },
    { formatCurrency },
    { getCurrentMonthRange },
  ] = modules;

  const user = await signInWithCode(centralAuthClient, standin, email);
  const service = DataService.getInstance();
  service.setAuthContext(user.id, APP_UUID, user.id);

  // What each lens hands its service: totals and roster always carry dates
  // (the current month when none is set); every lens carries statuses only
  // when some are chosen.
  const lensFilters = ({ startDate, endDate, statuses }: LensFilterInput, currentMonthWithoutDates: boolean) => {
    const dates =
      startDate || endDate ? { startDate, endDate } : currentMonthWithoutDates ? getCurrentMonthRange() : {};
    return { ...dates, ...(statuses.length > 0 ? { statuses } : {}) };
  };
  const sum = (values: number[]) => values.reduce((total, value) => total + value, 0);

  // The figures of the four lenses: the totals lens with its own filters, the
  // other three sharing theirs, and the pins of the time and roster lenses.
  async function figures(
    filters: { totals: LensFilterInput; others: LensFilterInput },
    pins: { time: number[]; roster: number[] } = { time: [], roster: [] },
  ): Promise<ExpectedFigures> {
    const layer = new DataLayer(service).api;
    const log = console.debug;
    console.debug = () => undefined; // the data layer's cache lines
    try {
      const totals = TotalsFormatter.formatTotals(
        await new TotalsService(layer).getTotals(lensFilters(filters.totals, true)),
      );
      const months = await new MonthlyStatusRevenueService(layer).getMonthlyNetRevenueByStatus(
        lensFilters(filters.others, false),
      );
      const series = await new ArtistTimeSeriesService(layer).getTimeSeries({
        ...lensFilters(filters.others, false),
        includeProjectIds: pins.time,
      });
      const roster = await new RosterService(layer).getRoster(lensFilters(filters.others, true));
      const rosterShown =
        pins.roster.length > 0
          ? roster.items.filter((item: { projectId: number }) => pins.roster.includes(item.projectId))
          : roster.items;
      return {
        totals: { headline: totals.formattedNetRevenueTotal, eventsCount: totals.eventsCount },
        dealTypes: {
          headline: formatCurrency(sum(months.map((m: { total: number }) => m.total))),
          labels: months.map((m: { label: string }) => m.label),
        },
        time: {
          headline: formatCurrency(series.selectedTotal),
          seriesNames: series.series.map((s: { name: string }) => s.name),
          projects: series.projects,
        },
        roster: {
          headline: formatCurrency(sum(rosterShown.map((item: { revenue: number }) => item.revenue))),
          items: roster.items.map(({ projectId, artist }: { projectId: number; artist: string }) => ({
            projectId,
            artist,
          })),
        },
      };
    } finally {
      console.debug = log;
    }
  }

  return {
    userId: user.id as string,
    figures,
    // The row the integrations dialog would save, inserted with the user's own session.
    addKevraIntegration: () => addKevraIntegration(centralAuthClient, user.id),
    stop: () => centralAuthClient.auth.stopAutoRefresh(),
  };
}
