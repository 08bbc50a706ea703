// The application's own client library, pointed at the stand-in.
import { createClient, type SupabaseClient, type User } from '@supabase/supabase-js';

import type { Standin } from './standin';

// Node 20 has no WebSocket; realtime is never subscribed to here, it only needs a constructor.
class NoWebSocket {}

export function accountClient(standin: Standin): SupabaseClient {
  return createClient(standin.accountUrl, standin.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: NoWebSocket as any },
  });
}

export interface SignedIn {
  client: SupabaseClient;
  user: User;
  accessToken: string;
  refreshToken: string;
}

// The whole one-time-code sign-in, reading the code from the stand-in's outbox.
export async function signIn(standin: Standin, email: string): Promise<SignedIn> {
  const client = accountClient(standin);
  const sent = await client.auth.signInWithOtp({ email, options: { shouldCreateUser: true } });
  if (sent.error) throw sent.error;
  const token = await standin.latestCode(email);
  const { data, error } = await client.auth.verifyOtp({ email, token, type: 'email' });
  if (error || !data.user || !data.session) throw error ?? new Error('no session');
  return {
    client,
    user: data.user,
    accessToken: data.session.access_token,
    refreshToken: data.session.refresh_token,
  };
}

let counter = 0;
export function uniqueEmail(tag: string): string {
  counter += 1;
  return `${tag}-${process.pid}-${counter}@example.com`;
}
