import type { Session } from '@supabase/supabase-js';
import { centralAuthClient, clearAuthSession } from './client';
import { type AppError, serviceError } from '../errors/AppError';
import type { AuthUser, DataResult } from './types';

export function toAuthUser(session: Session | null | undefined): AuthUser | null {
  if (!session?.user) return null;
  return { id: session.user.id, email: session.user.email ?? '', access_token: session.access_token };
}

export async function signInWithOtp(email: string): Promise<DataResult<unknown>> {
  const { data, error } = await centralAuthClient.auth.signInWithOtp({ email, options: { shouldCreateUser: true } });
  return { data, error: error ? serviceError(error) : null };
}

export async function verifyOtp(
  email: string,
  token: string,
): Promise<{ user: AuthUser | null; error: AppError | null }> {
  const { data, error } = await centralAuthClient.auth.verifyOtp({ email, token, type: 'email' });
  if (error) return { user: null, error: serviceError(error) };
  return { user: toAuthUser(data.session), error: null };
}

export async function signOut(): Promise<{ error: AppError | null }> {
  clearAuthSession();
  const { error } = await centralAuthClient.auth.signOut();
  return { error: error ? serviceError(error) : null };
}

export async function getSession(): Promise<AuthUser | null> {
  const { data } = await centralAuthClient.auth.getSession();
  return toAuthUser(data.session);
}

export async function refreshSession(): Promise<AuthUser | null> {
  const { data, error } = await centralAuthClient.auth.refreshSession();
  if (error) return null;
  return toAuthUser(data.session);
}

export async function checkUserExists(email: string): Promise<{ exists: boolean; error: AppError | null }> {
  const { data, error } = await centralAuthClient.rpc('check_user_exists', { email_input: email });
  if (error) {
    console.error('Error checking user existence:', error);
    return { exists: false, error: serviceError(error) };
  }
  return { exists: data === true, error: null };
}

// The current bearer token of the client's session, for requests that set
// their own Authorization header.
export async function currentAccessToken(): Promise<string | null> {
  const { data } = await centralAuthClient.auth.getSession();
  return data.session?.access_token ?? null;
}
