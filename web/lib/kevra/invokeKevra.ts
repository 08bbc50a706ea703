import { centralAuthClient } from '../auth/client';
import { AppError } from '../errors/AppError';
import { kevraErrorText } from './kevraErrorText';
import { invokeWithTimeLimit } from './timedInvoke';
import type { KevraRequest } from './types';

export const NO_ACTIVE_SESSION = 'No active session';

// One call of "kevra-fetch" with the current session's token, read afresh each
// time. A failure is the transport's error, worded for the resource read.
export async function invokeKevra(userId: string, appId: string, request: KevraRequest): Promise<unknown> {
  const accessToken = await currentAccessToken();
  if (!accessToken) throw new AppError('no-session', NO_ACTIVE_SESSION);

  const body: Record<string, unknown> = { userId, appId, resource: request.resource };
  if (request.id) body.id = request.id;
  if (request.query) body.query = request.query;

  const outcome = await invokeWithTimeLimit(centralAuthClient, 'kevra-fetch', body, {
    Authorization: `Bearer ${accessToken}`,
  });
  if (!outcome.error) return outcome.data;
  const { message, status } = outcome.error;
  throw outcome.error.withMessage(kevraErrorText(request.resource, request.id || undefined, message, status));
}

async function currentAccessToken(): Promise<string | null> {
  try {
    const { data, error } = await centralAuthClient.auth.getSession();
    if (error || !data.session) return null;
    return data.session.access_token;
  } catch {
    return null;
  }
}
