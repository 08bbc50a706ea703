#!/usr/bin/env node
// Benchmark of the agency data path against the account-service stand-in with
// a large generated dataset: requests and wall time of a cold 12-month range,
// requests of the same range again within five minutes (must be 0), the first
// totals over a year of deals not yet cached, and, with every cache warm, the
// time of each analytics service behind the revenue lenses over the whole year.
//
// The warm times are medians of several interleaved rounds, each set against
// a peer measured in the same rounds: one plain pass over the same events that
// reads every start date (the data layer's own date reader) and nothing else.
// A ratio below 1 means the service costs less than reading each date once.
//
// usage (from the repository root, after building the stand-in):
//   node web/lib/data/bench/data-layer.mjs [events=24000] [rounds=15]
import { load, medianOfRounds, runBench, timed } from './benchSession.mjs';

await runBench(async ({ standin, layer, range, requestCount, eventCount, rounds, print }) => {
  const { TotalsService } = await load('features/dashboard/analytics/TotalsService.ts');
  const { RosterService } = await load('features/dashboard/analytics/RosterService.ts');
  const { MonthlyStatusRevenueService } = await load('features/dashboard/analytics/MonthlyStatusRevenueService.ts');
  const { ArtistTimeSeriesService } = await load('features/dashboard/analytics/ArtistTimeSeriesService.ts');
  const { parseDateTime } = await load('lib/data/dates.ts');

  await standin.clearRequests();
  const [events, coldMs] = await timed(() => layer.getEventsByRange(range));
  const coldRequests = await requestCount();

  await standin.clearRequests();
  const [, warmMs] = await timed(() => layer.getEventsByRange(range));
  const warmRequests = await requestCount();

  await standin.clearRequests();
  const filters = { ...range, statuses: [] };
  const [totals, totalsColdMs] = await timed(() => new TotalsService(layer).getTotals(filters));
  const totalsColdRequests = await requestCount();

  // Every cache is warm from here on: the year's months, deals and projects.
  const peerName = 'plain pass reading every start date (peer)';
  const subjects = {
    [peerName]: async () => {
      let readable = 0;
      for (const event of events) if (parseDateTime(event.start)) readable += 1;
      return readable;
    },
    'getEventsByRange (data layer alone)': () => layer.getEventsByRange(range),
    TotalsService: () => new TotalsService(layer).getTotals(filters),
    RosterService: () => new RosterService(layer).getRoster(filters),
    MonthlyStatusRevenueService: () => new MonthlyStatusRevenueService(layer).getMonthlyNetRevenueByStatus(filters),
    ArtistTimeSeriesService: () => new ArtistTimeSeriesService(layer).getTimeSeries(filters),
  };
  await standin.clearRequests();
  const { medians, results } = await medianOfRounds(subjects, rounds);
  const warmAnalyticsRequests = await requestCount();

  const ms = (value) => `${value.toFixed(1)} ms`;
  print(`dataset: ${eventCount} events over 12 months (${range.startDate} to ${range.endDate})`);
  print(`events in range after the archived-project filter: ${events.length}`);
  print(`cold 12-month range: ${coldRequests} requests, ${ms(coldMs)}`);
  print(`same range again within five minutes: ${warmRequests} requests, ${ms(warmMs)}`);
  print(
    `TotalsService, deals not yet cached: ${totalsColdRequests} requests, ${ms(totalsColdMs)} (${totals.eventsCount} events, net ${Math.round(totals.netRevenueTotal)} EUR)`,
  );
  print(`all caches warm, whole year, median of ${rounds} rounds (requests meanwhile: ${warmAnalyticsRequests}):`);
  for (const [name, value] of Object.entries(medians)) {
    print(`  ${name}: ${ms(value)}, ${(value / medians[peerName]).toFixed(2)} x peer`);
  }
  const roster = results.RosterService;
  const artists = results.ArtistTimeSeriesService;
  print(
    `  (roster ${roster.items.length} artists; ${results.MonthlyStatusRevenueService.length} months; series ${artists.series.length} of ${artists.projects.length} artists)`,
  );
});
