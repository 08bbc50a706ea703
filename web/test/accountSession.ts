// Signs a user in on an account-service client with the e-mail one-time code
// that the stand-in mailed, and gives them a KEVRA integration of their own.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { RunningStandin } from './standin';

export async function signInWithCode(client: SupabaseClient, standin: RunningStandin, email: string) {
  const sent = await client.auth.signInWithOtp({ email, options: { shouldCreateUser: true } });
  if (sent.error) throw sent.error;
  const token = await standin.latestCode(email);
  const { data, error } = await client.auth.verifyOtp({ email, token, type: 'email' });
  if (error || !data.user || !data.session) throw error ?? new Error('no session');
  return data.user;
}

// An active API-key integration of `userId` on `platform`, as stored.
export async function addIntegration(
  client: SupabaseClient,
  userId: string,
  platform = 'kevra',
  apiKey = 'ciphertext',
) {
  const { data, error } = await client
    .from('integrations')
    .insert({
      user_id: userId,
      integration_type: 'api_key',
      integration_platform: platform,
      api_key: apiKey,
      is_active: true,
    })
    .select()
    .single();
  if (error) throw error;
  return data as { id: string };
}

export async function addKevraIntegration(client: SupabaseClient, userId: string) {
  await addIntegration(client, userId);
}

let counter = 0;
export function uniqueEmail(tag: string): string {
  counter += 1;
  return `${tag}-${process.pid}-${Date.now()}-${counter}@example.com`;
}
