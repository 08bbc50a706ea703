// Points the application's own account client at a fresh stand-in and loads
// the modules under test against it. Settings are read when the modules are
// first imported, so this must run before any of them is loaded.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { addKevraIntegration, signInWithCode, uniqueEmail } from '../../../test/accountSession';
import { startStandin, type RunningStandin } from '../../../test/standin';

export async function connectToStandin() {
  const standin: RunningStandin = await startStandin();
  process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
  process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;
  const [{ centralAuthClient, authReady }, { DataService }, { DataLayer }, settings] = await Promise.all([
    import('@/lib/auth/client'),
    import('../DataService'),
    import('../layer/DataLayer'),
    import('@/lib/settings'),
  ]);
  await authReady;

  // Two agencies with a KEVRA integration each; the second stays signed in.
  const otherId = (await signInWithCode(centralAuthClient, standin, uniqueEmail('other-agency'))).id;
  await addKevraIntegration(centralAuthClient, otherId);
  const ownerId = (await signInWithCode(centralAuthClient, standin, uniqueEmail('agency'))).id;
  await addKevraIntegration(centralAuthClient, ownerId);

  return {
    standin,
    client: centralAuthClient,
    service: DataService.getInstance(),
    DataLayer,
    appId: settings.APP_UUID,
    ownerId,
    otherId,
  };
}

// The stand-in's demo dataset, whose months before July 2024 never move.
export function demoDataset(): {
  events: Array<{ id: number; start: string }>;
  deals: Array<{ id: number; currency?: string; [field: string]: unknown }>;
} {
  return JSON.parse(readFileSync(resolve(import.meta.dirname, '../../../../standin/data/demo-dataset.json'), 'utf8'));
}

export const kevraCalls = (standin: RunningStandin) => standin.requests('/functions/v1/kevra-fetch');
