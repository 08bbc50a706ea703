import { AppError } from '@/lib/errors/AppError';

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

function messageOf(error: unknown): string | null {
  if (!error || typeof error !== 'object') return null;
  const message = (error as { message?: unknown }).message;
  return typeof message === 'string' ? message : null;
}

// The short title and detail line a lens shows; the raw error goes only to
// the console. When the service answered, its status decides the status
// rows: the text may hold other numbers ("HTTP 404 after 500 ms", an id of
// 500). The text is searched for a status only when there was no answer.
export function describeLoadFailure(error: unknown): LoadFailure {
  const message = messageOf(error);
  if (message === null) return { error: 'Failed to load data', errorDetails: 'An unexpected error occurred.' };
  const status = error instanceof AppError ? error.status : undefined;
  const known = KNOWN_FAILURES.find((entry) =>
    status !== undefined && entry.status !== undefined
      ? entry.status === status
      : entry.markers.some((marker) => message.includes(marker)),
  );
  return known ? { ...known.failure } : { error: message, errorDetails: message };
}
