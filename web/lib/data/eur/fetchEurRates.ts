import { centralAuthClient } from '@/lib/auth/client';
import { invokeWithTimeLimit } from '@/lib/kevra/timedInvoke';
import type { FxAnswer } from './FxRateCache';

// One call of "convert-currencies" for the given codes (upper case, sorted).
export async function fetchEurRates(codes: string[]): Promise<FxAnswer> {
  const { data } = await centralAuthClient.auth.getSession();
  const token = data.session?.access_token;
  const headers: Record<string, string> = token ? { Authorization: `Bearer ${token}` } : {};
  const outcome = await invokeWithTimeLimit(
    centralAuthClient,
    'convert-currencies',
    { base: 'EUR', currencies: codes },
    headers,
  );
  if (outcome.error) throw outcome.error;
  return (outcome.data ?? {}) as FxAnswer;
}
