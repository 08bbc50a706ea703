// The signed-in user as the page sees it: a snapshot taken when the session
// was read or the code was verified. Requests that need a current bearer
// token take it from the account client's session instead.
export interface AuthUser {
  id: string;
  email: string;
  access_token: string;
}

// An error as the account service reports it; tables add a code.
export interface ServiceError {
  message: string;
  code?: string;
}

export interface DataResult<T> {
  data: T | null;
  error: ServiceError | null;
}
