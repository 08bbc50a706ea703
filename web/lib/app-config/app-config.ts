import { centralAuthClient } from '../auth/client';
import type { DataResult } from '../auth/types';
import { serviceError } from '../errors/AppError';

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

export async function getBasicAppInfo(appIdentifier: string): Promise<DataResult<AppConfig>> {
  const { data, error, response } = await centralAuthClient.functions.invoke<AppConfig>('fetch-app-config', {
    body: { appIdentifier },
  });
  if (error) return { data: null, error: serviceError(error, response?.status) };
  return { data: data ?? null, error: null };
}

export async function getMember(userId: string): Promise<DataResult<MemberRecord>> {
  const { data, error } = await centralAuthClient.from('members').select('*').eq('id', userId).single();
  if (error) return { data: null, error: serviceError(error) };
  return { data: data as MemberRecord, error: null };
}
