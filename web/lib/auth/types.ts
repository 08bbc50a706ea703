import type { AppError } from '../errors/AppError';

// The signed-in user as the page sees it: a snapshot taken when the session
// was read or the code was verified. Requests that need a current bearer
// token take it from the account client's session instead.
export interface AuthUser {
  id: string;
  email: string;
  access_token: string;
}

// The answer of an account-service wrapper, which never throws for a
// service error.
export interface DataResult<T> {
  data: T | null;
  error: AppError | null;
}
