import { describe, expect, it } from 'vitest';
import { AppError } from '@/lib/errors/AppError';
import { describeLoadFailure } from './loadFailure';

describe('describeLoadFailure', () => {
  it.each([
    ['Internal Server Error (500)', 'Server error', 'The server encountered an error. Please try again.'],
    ['HTTP 404 after 500 ms', 'Server error', 'The server encountered an error. Please try again.'],
    ['Not Found', 'Data not found', 'The requested data could not be found.'],
    ['status 403', 'Permission denied', 'You do not have access to this data.'],
    ['401 Unauthorized', 'Authentication required', 'Please log out and log in again to access this data.'],
    ['Request timeout', 'Connection error', 'Unable to reach the server. Check your connection.'],
    ['network down', 'Connection error', 'Unable to reach the server. Check your connection.'],
    ['Network down', 'Network down', 'Network down'],
    [
      'Temporarily throttled after failure',
      'Temporarily throttled after failure',
      'Temporarily throttled after failure',
    ],
    ['', '', ''],
  ])('an error "%s" gives "%s"', (message, error, errorDetails) => {
    expect(describeLoadFailure(new Error(message))).toEqual({ error, errorDetails });
  });

  it.each([
    [404, 'HTTP 404 after 500 ms', 'Data not found'],
    [404, 'Failed to fetch events (ID: 500): Not Found (404)', 'Data not found'],
    [500, 'Failed to fetch deals (ID: 404): Internal Server Error (500)', 'Server error'],
    [401, 'Unauthorized', 'Authentication required'],
    [403, 'Failed to fetch deals (ID: 401): Forbidden (403)', 'Permission denied'],
    [401, 'Failed to fetch projects (ID: 404500): Unauthorized (401)', 'Authentication required'],
    [503, 'Failed to fetch events: Service Unavailable', 'Failed to fetch events: Service Unavailable'],
    [502, 'HTTP 502 after 500 ms', 'HTTP 502 after 500 ms'],
    [429, 'Not Found in the rate table', 'Not Found in the rate table'],
    [504, 'Failed to fetch events: Request timeout', 'Connection error'],
  ])('an agency read failed with status %i and "%s" gives "%s"', (status, message, error) => {
    expect(describeLoadFailure(new AppError('service', message, { status })).error).toBe(error);
  });

  it.each([
    [new AppError('timeout', 'Failed to fetch events: Request timeout'), 'Connection error'],
    [new AppError('no-session', 'No active session'), 'No active session'],
    [new AppError('service', 'Failed to fetch events: Internal Server Error (500)'), 'Server error'],
  ])('a failure without an answer is read from its text: %s', (failure, error) => {
    expect(describeLoadFailure(failure).error).toBe(error);
  });

  it('reads a status only from the error type the transport makes', () => {
    const lookalike = Object.assign(new Error('HTTP 404 after 500 ms'), { status: 404 });
    expect(describeLoadFailure(lookalike).error).toBe('Server error');
  });

  it('reads the message of a plain object as of an error', () => {
    expect(describeLoadFailure({ message: 'Forbidden' }).error).toBe('Permission denied');
  });

  it.each([
    ['a text', '500'],
    ['undefined', undefined],
    ['an object without message', { status: 500 }],
  ])('a throw of %s gives the generic failure', (_case, thrown) => {
    expect(describeLoadFailure(thrown)).toEqual({
      error: 'Failed to load data',
      errorDetails: 'An unexpected error occurred.',
    });
  });
});
