import type { AppError } from '../../lib/errors/AppError';

export const WRONG_CODE_MESSAGE =
  'That code is wrong or has expired. Type the code from the newest e-mail, or send a new code.';

// The service refuses a wrong code and an expired one alike, in its own
// terms ("Token has expired or is invalid"); the person at the keyboard is
// told what to do about it. Other refusals (too many attempts, say) are
// already written for people and pass unchanged.
export function codeErrorMessage(error: AppError): string {
  const refusedCode = error.code === 'otp_expired' || /token.*(expired|invalid)/i.test(error.message);
  return refusedCode ? WRONG_CODE_MESSAGE : error.message;
}
