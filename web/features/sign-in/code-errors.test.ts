import { describe, expect, it } from 'vitest';
import { AppError } from '../../lib/errors/AppError';
import { codeErrorMessage, WRONG_CODE_MESSAGE } from './code-errors';

describe('the words for a refused code', () => {
  it.each([
    [
      'the service code for a wrong or expired code',
      'otp_expired',
      'Token has expired or is invalid',
      WRONG_CODE_MESSAGE,
    ],
    ['the same refusal without its code', undefined, 'Token has expired or is invalid', WRONG_CODE_MESSAGE],
    [
      'a refusal already written for people',
      'over_request_rate_limit',
      'For security purposes, you can only request this after 60 seconds.',
      'For security purposes, you can only request this after 60 seconds.',
    ],
  ])('%s', (_name, code, message, shown) => {
    expect(codeErrorMessage(new AppError('service', message, { status: 403, code }))).toBe(shown);
  });
});
