import { resolve } from 'node:path';
import { createJiti } from 'jiti';
import type { Standin } from './standin';

const WEB_DIR = resolve(__dirname, '..', '..', 'web');

export interface WorldArtistFigure {
  name: string;
  figures: string;
}

export interface WorldMarkerFigure {
  lat: number;
  lng: number;
  status: string;
  title: string;
  artist: string;
  venue: string;
  city: string;
  country: string;
}

// What the geography services compute for the lenses' default periods (the
// current month; the commission's three months), worked out in the test
// process by the application's own services against the same stand-in, as a
// second agency signed in there.
export interface GeographyFigures {
  geo: { headline: string; events: string };
  commission: { headline: string; events: string; months: string[] };
  world: { artists: WorldArtistFigure[]; markers: WorldMarkerFigure[]; instancesByKind: Record<string, number> };
}

export async function geographyFigures(standin: Standin): Promise<GeographyFigures> {
  // The account client wants a WebSocket constructor; no channel is opened.
  (globalThis as { WebSocket?: unknown }).WebSocket ??= class {};
  process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
  process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;
  const jiti = createJiti(__filename, { alias: { '@': WEB_DIR } });
  const load = (path: string): Promise<any> => jiti.import(resolve(WEB_DIR, path));

  const { centralAuthClient } = await load('lib/auth/client.ts');
  const { signInWithCode, addKevraIntegration, uniqueEmail } = await load('test/accountSession.ts');
  const { DataService } = await load('lib/data/DataService.ts');
  const { DataLayer } = await load('lib/data/layer/DataLayer.ts');
  const { APP_UUID } = await load('lib/settings.ts');
  const { getCurrentMonthRange } = await load('features/dashboard/analytics/dateRanges.ts');
  const { formatCurrency } = await load('features/dashboard/analytics/formatters.ts');
  const { CountryGrossService } = await load('features/dashboard/analytics/CountryGrossService.ts');
  const { AgencyCommissionService } = await load('features/dashboard/analytics/AgencyCommissionService.ts');
  const { WorldLensService } = await load('features/dashboard/analytics/WorldLensService.ts');
  const { WorldDataFormatter } = await load('features/dashboard/analytics/WorldDataFormatter.ts');
  const { worldArtists } = await load('features/dashboard/lenses/world/worldArtists.ts');
  const { splitByKind } = await load('features/dashboard/globe/markerKind.ts');

  const user = await signInWithCode(centralAuthClient, standin, uniqueEmail('figures'));
  await addKevraIntegration(centralAuthClient, user.id);
  const service = DataService.getInstance();
  service.setAuthContext(user.id, APP_UUID, user.id);
  const layer = new DataLayer(service).api;
  const month = getCurrentMonthRange();

  const log = console.debug;
  console.debug = () => undefined; // the data layer's cache lines
  try {
    const countries = await new CountryGrossService(layer).getGrossByCountry(month);
    const commission = await new AgencyCommissionService(layer).getCommissionData(undefined);
    const world = await new WorldLensService(layer).getWorldData(month);
    const records = WorldDataFormatter.formatWorldData(world.eventLocations).enrichedEventLocations;
    const byKind = splitByKind(records);
    return {
      geo: {
        headline: formatCurrency(countries.rows.reduce((sum: number, row: { gross: number }) => sum + row.gross, 0)),
        events: `${countries.eventsCount} events`,
      },
      commission: {
        headline: formatCurrency(commission.totalCommission),
        events: `${commission.eventsCount} events`,
        months: commission.months.map((entry: { label: string }) => entry.label),
      },
      world: {
        artists: worldArtists(records).map((artist: { name: string; eventCount: number; revenue: number }) => ({
          name: artist.name,
          figures: `${artist.eventCount} • ${formatCurrency(artist.revenue)}`,
        })),
        markers: records.map((record: any) => ({
          lat: record.lat,
          lng: record.lng,
          status: record.status,
          title: record.title,
          artist: record.artist,
          venue: record.venue ?? '',
          city: record.city ?? '',
          country: record.country ?? '',
        })),
        instancesByKind: Object.fromEntries(
          Object.entries(byKind).map(([kind, list]) => [kind, (list as unknown[]).length]),
        ),
      },
    };
  } finally {
    console.debug = log;
    await centralAuthClient.auth.signOut();
  }
}
