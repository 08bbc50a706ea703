import type { ValidationResult } from './types';

const ok: ValidationResult = { success: true };
const fail = (error: string): ValidationResult => ({ success: false, error });

function isSuccess(status: number): boolean {
  return status >= 200 && status <= 299;
}

export function openAiResult(status: number, bodyText: string): ValidationResult {
  if (isSuccess(status)) return ok;
  let body: unknown = {};
  try {
    body = JSON.parse(bodyText);
  } catch {
    body = {};
  }
  if (status === 401) return fail('Invalid OpenAI API key');
  if (status === 429) return fail('API key rate limit exceeded');
  const message = (body as { error?: { message?: unknown } } | null)?.error?.message;
  if (typeof message === 'string' && message !== '') return fail(message);
  return fail('Failed to validate OpenAI API key');
}

export function kevraResult(status: number): ValidationResult {
  if (isSuccess(status)) return ok;
  if (status === 401 || status === 403) return fail('Invalid KEVRA API key');
  if (status === 429) return fail('Rate limit exceeded - try again later');
  return fail('Failed to validate KEVRA API key');
}

// Platforms without a validation request are checked by length only.
export function lengthResult(key: string | null | undefined): ValidationResult {
  if (!key || key.trim() === '') return fail('API key cannot be empty');
  if (key.length < 8) return fail('API key seems too short');
  return ok;
}

export function requestFailureResult(error: unknown): ValidationResult {
  if (error instanceof TypeError && error.message.includes('Failed to fetch')) {
    return fail('Network error - please check your connection');
  }
  return fail('Failed to validate API key');
}
