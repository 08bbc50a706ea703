export interface LoadFailure {
  error: string;
  errorDetails: string;
}

// First match wins: a message naming both 404 and 500 is a server error.
const KNOWN_FAILURES: { markers: string[]; failure: LoadFailure }[] = [
  {
    markers: ['500', 'Internal Server Error'],
    failure: { error: 'Server error', errorDetails: 'The server encountered an error. Please try again.' },
  },
  {
    markers: ['404', 'Not Found'],
    failure: { error: 'Data not found', errorDetails: 'The requested data could not be found.' },
  },
  {
    markers: ['403', 'Forbidden'],
    failure: { error: 'Permission denied', errorDetails: 'You do not have access to this data.' },
  },
  {
    markers: ['401', 'Unauthorized'],
    failure: { error: 'Authentication required', errorDetails: 'Please log out and log in again to access this data.' },
  },
  {
    markers: ['timeout', 'network'],
    failure: { error: 'Connection error', errorDetails: 'Unable to reach the server. Check your connection.' },
  },
];

function messageOf(error: unknown): string | null {
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return null;
}

// The short title and detail line a lens shows; the raw error goes only to
// the console.
export function describeLoadFailure(error: unknown): LoadFailure {
  const message = messageOf(error);
  if (message === null) return { error: 'Failed to load data', errorDetails: 'An unexpected error occurred.' };
  const known = KNOWN_FAILURES.find(({ markers }) => markers.some((marker) => message.includes(marker)));
  return known ? { ...known.failure } : { error: message, errorDetails: message };
}
