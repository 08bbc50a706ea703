// Texts in the user's alphabetical order (locale-aware, not code-unit order).
export function compareLocale(a: string, b: string): number {
  return a.localeCompare(b);
}
