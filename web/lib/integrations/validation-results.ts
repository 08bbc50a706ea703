import { AppError } from '../errors/AppError';
import type { ValidationResult } from './types';

const ok: ValidationResult = { success: true };
const refused = (error: AppError): ValidationResult => ({ success: false, error });
const fail = (message: string, status: number): ValidationResult =>
  refused(new AppError('service', message, { status }));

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
  if (status === 401) return fail('Invalid OpenAI API key', status);
  if (status === 429) return fail('API key rate limit exceeded', status);
  const message = (body as { error?: { message?: unknown } } | null)?.error?.message;
  if (typeof message === 'string' && message !== '') return fail(message, status);
  return fail('Failed to validate OpenAI API key', status);
}

export function kevraResult(status: number): ValidationResult {
  if (isSuccess(status)) return ok;
  if (status === 401 || status === 403) return fail('Invalid KEVRA API key', status);
  if (status === 429) return fail('Rate limit exceeded - try again later', status);
  return fail('Failed to validate KEVRA API key', status);
}

// Platforms without a validation request are checked by length only.
export function lengthResult(key: string | null | undefined): ValidationResult {
  if (!key || key.trim() === '') return refused(new AppError('invalid-input', 'API key cannot be empty'));
  if (key.length < 8) return refused(new AppError('invalid-input', 'API key seems too short'));
  return ok;
}

// A request that failed before any answer keeps its kind (a refusal of the
// shell, no shell at all); the user sees one of two sentences.
export function requestFailureResult(error: unknown): ValidationResult {
  const text =
    error instanceof TypeError && error.message.includes('Failed to fetch')
      ? 'Network error - please check your connection'
      : 'Failed to validate API key';
  return refused(error instanceof AppError ? error.withMessage(text) : new AppError('network', text, { cause: error }));
}
