// The page's one error type. It is made where a failure enters the page (a
// reply of the account service, a rejection of the desktop shell, a time
// limit) and travels unchanged to whoever shows it, so nothing downstream has
// to read a status back out of a text.
export type AppErrorKind =
  // The service answered with a failure status (`status` holds it) or
  // reported an error of its own (`code` may name it).
  | 'service'
  // Our own time limit ended the call before an answer.
  | 'timeout'
  // The request failed before any answer (connection, refused address).
  | 'network'
  // Nothing was sent: there is no signed-in session.
  | 'no-session'
  // The desktop shell rejected a command; `message` is its rejection text.
  | 'shell'
  // There is no desktop shell: a plain browser.
  | 'no-shell'
  // Refused for a short while after a failure of the same read.
  | 'throttled'
  // The input was refused before anything was sent.
  | 'invalid-input';

export interface AppErrorDetails {
  // The HTTP status of the answer, when there was one.
  status?: number;
  // The service's own error code (tables and auth name their failures).
  code?: string;
  cause?: unknown;
}

export class AppError extends Error {
  readonly kind: AppErrorKind;
  // Set only when known, so that a failure without them shows no empty fields.
  declare readonly status?: number;
  declare readonly code?: string;

  constructor(kind: AppErrorKind, message: string, details: AppErrorDetails = {}) {
    super(message, details.cause === undefined ? undefined : { cause: details.cause });
    this.name = 'AppError';
    this.kind = kind;
    if (details.status !== undefined)
      Object.defineProperty(this, 'status', { value: details.status, enumerable: true });
    if (details.code !== undefined) Object.defineProperty(this, 'code', { value: details.code, enumerable: true });
  }

  // The same failure told in other words: kind and status stay.
  withMessage(message: string): AppError {
    return new AppError(this.kind, message, { status: this.status, code: this.code, cause: this });
  }
}

function numberField(value: unknown, name: string): number | undefined {
  const field = (value as Record<string, unknown>)[name];
  return typeof field === 'number' ? field : undefined;
}

function textField(value: unknown, name: string): string | undefined {
  const field = (value as Record<string, unknown>)[name];
  return typeof field === 'string' && field !== '' ? field : undefined;
}

// An error the account client reported (auth, tables, remote procedures,
// server functions), with its status and code when it carries them.
export function serviceError(error: unknown, status?: number): AppError {
  if (error instanceof AppError) return error;
  if (!error || typeof error !== 'object') return new AppError('service', String(error), { cause: error });
  const message = textField(error, 'message') ?? '';
  return new AppError('service', message, {
    status: status ?? numberField(error, 'status'),
    code: textField(error, 'code'),
    cause: error,
  });
}
