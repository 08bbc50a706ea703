import type { SupabaseClient } from '@supabase/supabase-js';

// A server function that never answers would otherwise hold its month, its ids
// or its currency request for the life of the page.
export const FUNCTION_TIME_LIMIT_MS = 60_000;
export const REQUEST_TIMEOUT_MESSAGE = 'Request timeout';

export interface FunctionOutcome {
  data: unknown;
  // null on success; `message` is "Request timeout" when the time limit ended the call.
  error: { message: string } | null;
  // HTTP status when the service answered.
  status?: number;
}

export async function invokeWithTimeLimit(
  client: SupabaseClient,
  name: string,
  body: unknown,
  headers: Record<string, string>,
  limitMs: number = FUNCTION_TIME_LIMIT_MS,
): Promise<FunctionOutcome> {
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
    if (timedOut) return { data: null, error: { message: REQUEST_TIMEOUT_MESSAGE } };
    const status = response?.status ?? (error.context as { status?: unknown } | undefined)?.status;
    return {
      data: null,
      error: { message: String(error.message ?? '') },
      status: typeof status === 'number' ? status : undefined,
    };
  } finally {
    clearTimeout(timer);
  }
}
