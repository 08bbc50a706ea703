import { describe, expect, it } from 'vitest';
import { KevraFetchError } from '@/shared/kevra/KevraFetchError';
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
    ['Temporarily throttled after failure', 'Temporarily throttled after failure', 'Temporarily throttled after failure'],
    ['', '', ''],
  ])('an error "%s" gives "%s"', (message, error, errorDetails) => {
    expect(describeLoadFailure(new Error(message))).toEqual({ error, errorDetails });
  });

  it.each([
    [404, 'HTTP 404 after 500 ms', 'Data not found'],
    [404, 'Failed to fetch events (ID: 500): Not Found (404)', 'Data not found'],
    [500, 'Failed to fetch deals (ID: 404): Internal Server Error (500)', 'Server error'],
    [401, 'Unauthorized', 'Authentication required'],
    [503, 'Failed to fetch events: Service Unavailable', 'Failed to fetch events: Service Unavailable'],
  ])('an agency read failed with status %i and "%s" gives "%s"', (status, message, error) => {
    expect(describeLoadFailure(new KevraFetchError(message, status)).error).toBe(error);
  });

  it('reads the message of a plain object as of an error', () => {
    expect(describeLoadFailure({ message: 'Forbidden' }).error).toBe('Permission denied');
  });

  it.each([['a text', '500'], ['undefined', undefined], ['an object without message', { status: 500 }]])(
    'a throw of %s gives the generic failure',
    (_case, thrown) => {
      expect(describeLoadFailure(thrown)).toEqual({ error: 'Failed to load data', errorDetails: 'An unexpected error occurred.' });
    },
  );
});
