// Names with numbers in them in human order ("Artist 2" before "Artist 10"),
// otherwise in the user's alphabetical order (locale-aware, not code-unit order).
const collator = new Intl.Collator(undefined, { numeric: true });

export function compareLocale(a: string, b: string): number {
  return collator.compare(a, b);
}
