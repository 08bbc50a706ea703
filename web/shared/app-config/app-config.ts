import { centralAuthClient } from '../auth/client';
import type { DataResult, ServiceError } from '../auth/types';

// The answer of "fetch-app-config"; further members are kept and not read.
export interface AppConfig {
  id?: string;
  name?: string;
  description?: string;
  required_integrations?: unknown;
  [member: string]: unknown;
}

export interface MemberRecord {
  id: string;
  created_at: string;
  [column: string]: unknown;
}

function asError(error: unknown): ServiceError {
  return error && typeof error === 'object' && 'message' in error
    ? (error as ServiceError)
    : { message: String(error) };
}

export async function getBasicAppInfo(appIdentifier: string): Promise<DataResult<AppConfig>> {
  const { data, error } = await centralAuthClient.functions.invoke<AppConfig>('fetch-app-config', {
    body: { appIdentifier },
  });
  if (error) return { data: null, error: asError(error) };
  return { data: data ?? null, error: null };
}

export async function getMember(userId: string): Promise<DataResult<MemberRecord>> {
  const { data, error } = await centralAuthClient.from('members').select('*').eq('id', userId).single();
  if (error) return { data: null, error: asError(error) };
  return { data: data as MemberRecord, error: null };
}
