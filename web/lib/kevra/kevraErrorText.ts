// Error texts of the agency data path carry the HTTP status and its reason.

const STATUS_REASONS: ReadonlyArray<readonly [number, string]> = [
  [500, 'Internal Server Error (500)'],
  [404, 'Not Found (404)'],
  [403, 'Forbidden (403)'],
  [401, 'Unauthorized (401)'],
];

// The status of the reply decides when there was one. Only without a reply is
// the message searched for a status, and then as a whole number, so that an id
// such as 1500 or a "5000 ms" is not taken for a server error.
export function kevraErrorText(
  resource: string,
  id: string | undefined,
  message: string | undefined,
  status: number | undefined,
): string {
  const prefix = `Failed to fetch ${resource}${id ? ` (ID: ${id})` : ''}`;
  const text = message || 'Unknown error';
  for (const [code, reason] of STATUS_REASONS) {
    const matches = status !== undefined ? status === code : mentionsNumber(text, code);
    if (matches) return `${prefix}: ${reason}`;
  }
  if (text.includes('timeout')) return `${prefix}: Request timeout`;
  return `${prefix}: ${text}`;
}

function mentionsNumber(text: string, code: number): boolean {
  return new RegExp(`(?<!\\d)${code}(?!\\d)`).test(text);
}
