import type { SupabaseClient } from '@supabase/supabase-js';
import type { DataResult } from '../auth/types';
import { AppError, serviceError } from '../errors/AppError';

// A server function that never answers would otherwise hold its month, its ids
// or its currency request for the life of the page.
export const FUNCTION_TIME_LIMIT_MS = 60_000;
export const REQUEST_TIMEOUT_MESSAGE = 'Request timeout';

// One server-function call. A failure is the service's message with the HTTP
// status when the service answered, or "Request timeout" when the time limit
// ended the call.
export async function invokeWithTimeLimit(
  client: SupabaseClient,
  name: string,
  body: unknown,
  headers: Record<string, string>,
  limitMs: number = FUNCTION_TIME_LIMIT_MS,
): Promise<DataResult<unknown>> {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, limitMs);
  try {
    const { data, error, response } = await client.functions.invoke(name, {
      body: body as Record<string, unknown>,
      headers,
      signal: controller.signal,
    });
    if (!error) return { data, error: null };
    if (timedOut) return { data: null, error: new AppError('timeout', REQUEST_TIMEOUT_MESSAGE, { cause: error }) };
    const status = response?.status ?? (error.context as { status?: unknown } | undefined)?.status;
    return { data: null, error: serviceError(error, typeof status === 'number' ? status : undefined) };
  } finally {
    clearTimeout(timer);
  }
}
