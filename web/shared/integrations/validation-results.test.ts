import { describe, expect, it } from 'vitest';
import { kevraResult, lengthResult, openAiResult, requestFailureResult } from './validation-results';

const failure = (error: string) => ({ success: false, error });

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
  ])('OpenAI status %i with body %j', (status, body, expected) => expect(openAiResult(status, body)).toEqual(expected));

  it.each([
    [200, { success: true }],
    [401, failure('Invalid KEVRA API key')],
    [403, failure('Invalid KEVRA API key')],
    [429, failure('Rate limit exceeded - try again later')],
    [404, failure('Failed to validate KEVRA API key')],
    [500, failure('Failed to validate KEVRA API key')],
  ])('KEVRA status %i', (status, expected) => expect(kevraResult(status)).toEqual(expected));

  it.each([
    ['1234567', failure('API key seems too short')],
    ['12345678', { success: true }],
    ['   ', failure('API key cannot be empty')],
    ['', failure('API key cannot be empty')],
    [' 123456 ', { success: true }],
  ])('length check of %j', (key, expected) => expect(lengthResult(key)).toEqual(expected));

  it.each([
    [new TypeError('Failed to fetch'), failure('Network error - please check your connection')],
    ['url not allowed on the configured scope: https://evil.example/', failure('Failed to validate API key')],
    [new Error('Failed to fetch'), failure('Failed to validate API key')],
  ])('a request that fails before a status: %s', (error, expected) =>
    expect(requestFailureResult(error)).toEqual(expected),
  );
});
