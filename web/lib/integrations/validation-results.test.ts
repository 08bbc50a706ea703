import { describe, expect, it } from 'vitest';
import { AppError } from '../errors/AppError';
import type { ValidationResult } from './types';
import { kevraResult, lengthResult, openAiResult, requestFailureResult } from './validation-results';

// What a screen reads of a refusal: the text, and what failed.
const failure = (error: string) => ({ success: false, error });
const seen = ({ success, error }: ValidationResult) => {
  if (success) return { success };
  expect(error).toBeInstanceOf(AppError);
  return { success, error: error!.message };
};

describe('key validation outcomes', () => {
  it.each([
    [200, '', { success: true }],
    [204, 'not json', { success: true }],
    [401, '{"error":{"message":"Incorrect API key provided"}}', failure('Invalid OpenAI API key')],
    [429, '{}', failure('API key rate limit exceeded')],
    [500, '{"error":{"message":"The server had an error"}}', failure('The server had an error')],
    [500, '{"error":{"message":""}}', failure('Failed to validate OpenAI API key')],
    [500, '<html>Bad gateway</html>', failure('Failed to validate OpenAI API key')],
    [403, 'null', failure('Failed to validate OpenAI API key')],
  ])('OpenAI status %i with body %j', (status, body, expected) =>
    expect(seen(openAiResult(status, body))).toEqual(expected),
  );

  it.each([
    [200, { success: true }],
    [401, failure('Invalid KEVRA API key')],
    [403, failure('Invalid KEVRA API key')],
    [429, failure('Rate limit exceeded - try again later')],
    [404, failure('Failed to validate KEVRA API key')],
    [500, failure('Failed to validate KEVRA API key')],
  ])('KEVRA status %i', (status, expected) => expect(seen(kevraResult(status))).toEqual(expected));

  it.each([
    ['1234567', failure('API key seems too short')],
    ['12345678', { success: true }],
    ['   ', failure('API key cannot be empty')],
    ['', failure('API key cannot be empty')],
    [' 123456 ', { success: true }],
  ])('length check of %j', (key, expected) => expect(seen(lengthResult(key))).toEqual(expected));

  it.each([
    [new TypeError('Failed to fetch'), failure('Network error - please check your connection')],
    ['url not allowed on the configured scope: https://evil.example/', failure('Failed to validate API key')],
    [new Error('Failed to fetch'), failure('Failed to validate API key')],
  ])('a request that fails before a status: %s', (error, expected) =>
    expect(seen(requestFailureResult(error))).toEqual(expected),
  );

  it.each([
    [openAiResult(500, '{"error":{"message":"model 404 is gone"}}'), 'service', 500, 'model 404 is gone'],
    [kevraResult(403), 'service', 403, 'Invalid KEVRA API key'],
    [lengthResult('short'), 'invalid-input', undefined, 'API key seems too short'],
    [
      requestFailureResult(new AppError('shell', 'url not allowed on the configured scope')),
      'shell',
      undefined,
      'Failed to validate API key',
    ],
    [
      requestFailureResult(new AppError('no-shell', 'The desktop shell is not available')),
      'no-shell',
      undefined,
      'Failed to validate API key',
    ],
  ])('a refusal keeps what failed: %#', (result, kind, status, message) => {
    const { error } = result;
    expect({ kind: error?.kind, status: error?.status, message: error?.message }).toEqual({ kind, status, message });
  });
});
