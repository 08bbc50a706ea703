import { describe, expect, it } from 'vitest';
import { shareErrorMessage } from './shareErrorMessage';

describe('share error wording', () => {
  it.each([
    [
      'Failed to create share: duplicate key value violates unique constraint "integration_shares_unique_share"',
      'Unable to create share. Please refresh and try again',
    ],
    [
      'UNIQUE CONSTRAINT failed on INTEGRATION_SHARES_UNIQUE_SHARE',
      'Unable to create share. Please refresh and try again',
    ],
    ['duplicate key value violates unique constraint "integration_invitations_pkey"', 'This share already exists'],
    [
      'Failed to create share: permission denied for table integration_shares',
      'You do not have permission to share this integration',
    ],
    ['Access denied', 'You do not have permission to share this integration'],
    ['Failed to revoke share: row not found', 'Integration not found'],
    ['TypeError: Failed to fetch', 'Network error. Please check your connection and try again'],
    ['Network request failed', 'Network error. Please check your connection and try again'],
    ['Failed to revoke share: new row violates check', 'Unable to share integration. Please try again'],
    ['Internal server error', 'Unable to share integration. Please try again'],
    ['User not authenticated', 'User not authenticated'],
  ])('%j reads %j', (message, expected) => expect(shareErrorMessage(new Error(message))).toBe(expected));

  it.each([['a text'], [{ message: 'duplicate key' }], [null]])('a non-error %j reads the generic failure', (value) =>
    expect(shareErrorMessage(value)).toBe('Failed to create share'),
  );
});
