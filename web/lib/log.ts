// The page's one way to the console. Trace lines (what a cache answered,
// what is being fetched) go out at the debug level, which browser consoles
// show only when asked for verbose output, so they never bury the warnings
// and errors. Each method looks the console up when called, so a test that
// silences or records a console method catches these lines too.
export const log = {
  debug: (...parts: unknown[]) => console.debug(...parts),
  warn: (...parts: unknown[]) => console.warn(...parts),
  error: (...parts: unknown[]) => console.error(...parts),
};
