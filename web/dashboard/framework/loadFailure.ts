export interface LoadFailure {
  error: string;
  errorDetails: string;
}

interface KnownFailure {
  status?: number;
  markers: string[];
  failure: LoadFailure;
}

// First match wins: a message naming both 404 and 500 is a server error.
const KNOWN_FAILURES: KnownFailure[] = [
  {
    status: 500,
    markers: ['500', 'Internal Server Error'],
    failure: { error: 'Server error', errorDetails: 'The server encountered an error. Please try again.' },
  },
  {
    status: 404,
    markers: ['404', 'Not Found'],
    failure: { error: 'Data not found', errorDetails: 'The requested data could not be found.' },
  },
  {
    status: 403,
    markers: ['403', 'Forbidden'],
    failure: { error: 'Permission denied', errorDetails: 'You do not have access to this data.' },
  },
  {
    status: 401,
    markers: ['401', 'Unauthorized'],
    failure: { error: 'Authentication required', errorDetails: 'Please log out and log in again to access this data.' },
  },
  {
    markers: ['timeout', 'network'],
    failure: { error: 'Connection error', errorDetails: 'Unable to reach the server. Check your connection.' },
  },
];

function field<T>(error: unknown, name: string, type: 'string' | 'number'): T | null {
  if (!error || typeof error !== 'object') return null;
  const value = (error as Record<string, unknown>)[name];
  return typeof value === type ? (value as T) : null;
}

// The short title and detail line a lens shows; the raw error goes only to
// the console. The HTTP status of a failed agency read decides when there
// is one: its text may hold other numbers ("HTTP 404 after 500 ms", an id
// of 500). Only without a status is the text searched.
export function describeLoadFailure(error: unknown): LoadFailure {
  const message = field<string>(error, 'message', 'string');
  if (message === null) return { error: 'Failed to load data', errorDetails: 'An unexpected error occurred.' };
  const status = field<number>(error, 'status', 'number');
  const known =
    status !== null
      ? KNOWN_FAILURES.find((entry) => entry.status === status)
      : KNOWN_FAILURES.find(({ markers }) => markers.some((marker) => message.includes(marker)));
  return known ? { ...known.failure } : { error: message, errorDetails: message };
}
