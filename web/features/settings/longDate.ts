const LONG_DATE: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'long', day: 'numeric' };

// "January 5, 2025" in the local time zone; a text that names no date is
// shown as it came rather than as "Invalid Date".
export function formatLongDate(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleDateString('en-US', LONG_DATE);
}
