import { centralAuthClient } from '../auth/client';
import type { DataResult } from '../auth/types';
import { runCommand } from '../desktop/command';
import { AppError, serviceError } from '../errors/AppError';
import { MASKED_API_KEY, type EncryptedApiKey, type IntegrationRecord, type SaltRecord } from './types';

const ENCRYPTION_FAILED = 'Failed to encrypt API key';

export interface NewIntegration {
  user_id: string;
  integration_type: string;
  integration_platform: string;
  api_key: string; // in clear; encrypted before anything is stored
  is_active: boolean;
}

export type IntegrationUpdates = Partial<Omit<IntegrationRecord, 'id'>>;

function masked(row: IntegrationRecord): IntegrationRecord {
  return { ...row, api_key: MASKED_API_KEY };
}

function result(data: unknown, error: unknown): DataResult<IntegrationRecord> {
  if (data && !error) return { data: masked(data as IntegrationRecord), error: null };
  return { data: (data as IntegrationRecord | null) ?? null, error: error ? serviceError(error) : null };
}

export async function getLatestSalt(): Promise<SaltRecord | null> {
  const { data, error } = await centralAuthClient
    .from('salt_table')
    .select('salt, salt_version')
    .order('created_at', { ascending: false })
    .limit(1);
  if (error || !data || data.length === 0) return null;
  return data[0] as SaltRecord;
}

// Encrypts through the desktop shell's native command. Every failure (no
// salt, no shell, a refusal of the command) reads "Failed to encrypt API key";
// the key itself never reaches a log line.
export async function encryptKeyForStorage(plain: string): Promise<DataResult<EncryptedApiKey>> {
  const salt = await getLatestSalt();
  if (!salt) return { data: null, error: new AppError('service', ENCRYPTION_FAILED) };
  try {
    const [encryptedKey, saltVersion] = await runCommand<[string, string]>('encrypt_api_key', {
      plain,
      salt: salt.salt,
      version: salt.salt_version,
    });
    return { data: { encryptedKey, saltVersion }, error: null };
  } catch (error) {
    console.error('Desktop encryption failed:', error);
    return { data: null, error: serviceError(error).withMessage(ENCRYPTION_FAILED) };
  }
}

export async function updateIntegration(
  id: string,
  updates: IntegrationUpdates,
): Promise<DataResult<IntegrationRecord>> {
  const changes: IntegrationUpdates = { ...updates };
  if (changes.api_key) {
    const { data: encrypted, error } = await encryptKeyForStorage(changes.api_key);
    if (!encrypted) return { data: null, error };
    changes.api_key = encrypted.encryptedKey;
    changes.salt_version = encrypted.saltVersion;
  } else {
    delete changes.api_key; // an empty key leaves the stored one alone
  }
  const { data, error } = await centralAuthClient.from('integrations').update(changes).eq('id', id).select().single();
  return result(data, error);
}

// Saves into the user's one active record of the platform, or inserts a new
// record when there is none or several.
export async function createIntegration(record: NewIntegration): Promise<DataResult<IntegrationRecord>> {
  const { data: encrypted, error: encryptionError } = await encryptKeyForStorage(record.api_key);
  if (!encrypted) return { data: null, error: encryptionError };

  const existing = await centralAuthClient
    .from('integrations')
    .select('id, is_active')
    .eq('user_id', record.user_id)
    .eq('integration_platform', record.integration_platform)
    .eq('is_active', true)
    .single();
  if (!existing.error && existing.data) {
    return updateIntegration((existing.data as { id: string }).id, {
      api_key: record.api_key,
      is_active: record.is_active,
    });
  }

  const { data, error } = await centralAuthClient
    .from('integrations')
    .insert({
      user_id: record.user_id,
      integration_type: record.integration_type,
      integration_platform: record.integration_platform,
      is_active: record.is_active,
      api_key: encrypted.encryptedKey,
      salt_version: encrypted.saltVersion,
      config: {},
    })
    .select()
    .single();
  return result(data, error);
}

export async function deleteIntegration(id: string): Promise<{ error: AppError | null }> {
  const shares = await centralAuthClient.from('integration_shares').delete().eq('integration_id', id);
  if (shares.error) console.error('Failed to delete integration shares:', shares.error);
  const invitations = await centralAuthClient.from('integration_invitations').delete().eq('integration_id', id);
  if (invitations.error) console.error('Failed to delete integration invitations:', invitations.error);
  const { error } = await centralAuthClient.from('integrations').delete().eq('id', id);
  return { error: error ? serviceError(error) : null };
}
