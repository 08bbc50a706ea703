// A failed agency read: the message is the error text shown to the user; the
// status lets callers tell a missing record (404) from a failure.
export class KevraFetchError extends Error {
  constructor(
    message: string,
    readonly status?: number,
  ) {
    super(message);
    this.name = 'KevraFetchError';
  }
}
