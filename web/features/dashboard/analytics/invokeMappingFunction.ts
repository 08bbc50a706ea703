import { centralAuthClient } from '@/lib/auth/client';
import { invokeWithTimeLimit } from '@/lib/kevra/timedInvoke';
import { isNameMapping, type NameMapping } from './mappingStorage';

export type MappingFunction = 'collapse-countries' | 'collapse-continents';

// One call of a name-mapping server function with the signed-in session's
// token; an empty answer is an empty mapping, an error answer throws.
export async function invokeMappingFunction(name: MappingFunction, countries: readonly string[]): Promise<NameMapping> {
  const { data } = await centralAuthClient.auth.getSession();
  const token = data.session?.access_token;
  const headers: Record<string, string> = token ? { Authorization: `Bearer ${token}` } : {};
  const outcome = await invokeWithTimeLimit(centralAuthClient, name, { countries }, headers);
  if (outcome.error) throw outcome.error;
  return isNameMapping(outcome.data) ? outcome.data : {};
}
