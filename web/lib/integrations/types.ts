import type { AppError } from '../errors/AppError';

export const MASKED_API_KEY = '********';

// A row of "integrations" as the page holds it, plus the fields that only
// the client sets.
export interface IntegrationRecord {
  id: string;
  user_id: string;
  integration_type: string;
  integration_platform: string;
  api_key: string;
  salt_version: string;
  is_active: boolean;
  config: Record<string, unknown>;
  created_at: string;
  updated_at: string;
  isOwner?: boolean;
  ownerEmail?: string;
  ownerUserId?: string;
  scopes?: string[];
  shareId?: string;
  expiresAt?: string;
  sharedAppId?: string;
}

export interface SaltRecord {
  salt: string;
  salt_version: string;
}

export interface EncryptedApiKey {
  encryptedKey: string;
  saltVersion: string;
}

// A refused key: `error.message` is the text shown, `error.status` the
// platform's answer when there was one.
export interface ValidationResult {
  success: boolean;
  error?: AppError;
}
