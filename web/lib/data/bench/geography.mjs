#!/usr/bin/env node
// Benchmark of the geography services against the account-service stand-in
// with a large generated dataset, every cache warm (data layer, rates, the
// name mappings in session storage): CountryGrossService, AgencyCommissionService
// and WorldLensService with formatWorldData over the twelve months ending with
// the current one, measured in the same rounds as their peer: one plain pass
// over the same events that reads every start date (the data layer's own date
// reader) and nothing else, as in the data-layer benchmark. RosterService and
// the bare range read run alongside for reference.
//
// usage (from the repository root, after building the stand-in):
//   node web/lib/data/bench/geography.mjs [events=24000] [rounds=15]
import { performance } from 'node:perf_hooks';
import { load, medianOfRounds, runBench } from './benchSession.mjs';

await runBench(async ({ standin, layer, range, requestCount, eventCount, rounds, print }) => {
  const { RosterService } = await load('features/dashboard/analytics/RosterService.ts');
  const { CountryGrossService } = await load('features/dashboard/analytics/CountryGrossService.ts');
  const { AgencyCommissionService } = await load('features/dashboard/analytics/AgencyCommissionService.ts');
  const { WorldLensService } = await load('features/dashboard/analytics/WorldLensService.ts');
  const { WorldDataFormatter } = await load('features/dashboard/analytics/WorldDataFormatter.ts');
  const { parseDateTime } = await load('lib/data/dates.ts');

  const filters = { ...range, statuses: [] };
  const peerName = 'plain pass reading every start date (peer)';
  let events = [];
  const subjects = {
    [peerName]: async () => {
      let readable = 0;
      for (const event of events) if (parseDateTime(event.start)) readable += 1;
      return readable;
    },
    'getEventsByRange (bare range read)': () => layer.getEventsByRange(range),
    RosterService: () => new RosterService(layer).getRoster(filters),
    CountryGrossService: () => new CountryGrossService(layer).getGrossByCountry(filters),
    AgencyCommissionService: () => new AgencyCommissionService(layer).getCommissionData(filters),
    'WorldLensService + formatWorldData': async () =>
      WorldDataFormatter.formatWorldData((await new WorldLensService(layer).getWorldData(range)).eventLocations),
  };

  // One pass fills every cache: months, deals (with rates), projects,
  // locations and both country mappings.
  const warmStart = performance.now();
  for (const run of Object.values(subjects)) await run();
  const warmMs = performance.now() - warmStart;
  events = await layer.getEventsByRange(range);

  await standin.clearRequests();
  const { medians, results } = await medianOfRounds(subjects, rounds);
  const warmRequests = await requestCount();

  const peer = medians[peerName];
  const roster = medians.RosterService;
  const geo = results.CountryGrossService;
  const commission = results.AgencyCommissionService;
  const world = results['WorldLensService + formatWorldData'];

  print(`dataset: ${eventCount} events over 12 months (${range.startDate} to ${range.endDate})`);
  print(`filling the caches (first pass of all five): ${(warmMs / 1000).toFixed(1)} s`);
  print(
    `countries: ${geo.rows.length} rows over ${geo.eventsCount} active events; commission: ${commission.months.length} months, ${commission.eventDetails.length} counted events; world: ${world.enrichedEventLocations.length} events`,
  );
  print(`requests during the ${rounds} warm rounds: ${warmRequests}`);
  print(`median of ${rounds} warm rounds:`);
  print('| subject | median | / peer | / RosterService |');
  print('| --- | --- | --- | --- |');
  for (const [name, value] of Object.entries(medians)) {
    print(`| ${name} | ${value.toFixed(1)} ms | ${(value / peer).toFixed(2)} | ${(value / roster).toFixed(2)} |`);
  }
});
