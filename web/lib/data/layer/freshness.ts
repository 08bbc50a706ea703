// How long what the data layer read counts as current, and how long a failed
// month or id is not asked again.
export const FRESH_MS = 300_000;
export const FAILURE_THROTTLE_MS = 5_000;
export const THROTTLED_MESSAGE = 'Temporarily throttled after failure';
