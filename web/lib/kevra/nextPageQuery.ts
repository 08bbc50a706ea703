import type { KevraQuery } from './types';

// The query of the next page comes from the back end's next_url alone. Keys seen
// once map to their text, repeated keys to the list of their texts in order.
// Answers null when the query string cannot be decoded.
export function queryFromNextUrl(nextUrl: string): KevraQuery | null {
  const parts = nextUrl.split('?');
  const search = parts.length > 1 ? parts[1] : '';
  const query: KevraQuery = {};
  try {
    for (const pair of search.split('&')) {
      if (pair === '') continue;
      const eq = pair.indexOf('=');
      const key = decodeFormComponent(eq < 0 ? pair : pair.slice(0, eq));
      const value = eq < 0 ? '' : decodeFormComponent(pair.slice(eq + 1));
      const previous = query[key];
      if (previous === undefined) query[key] = value;
      else if (Array.isArray(previous)) previous.push(value);
      else query[key] = [previous, value];
    }
  } catch {
    return null;
  }
  return query;
}

function decodeFormComponent(text: string): string {
  return decodeURIComponent(text.replace(/\+/g, ' '));
}
