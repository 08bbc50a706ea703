export const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';

// Whether the user asked the system for less motion; false where the page
// cannot ask (no window, or an engine without media queries).
export function prefersReducedMotion(): boolean {
  return (
    typeof window !== 'undefined' &&
    typeof window.matchMedia === 'function' &&
    window.matchMedia(REDUCED_MOTION_QUERY).matches
  );
}
