import type { LensType } from '../framework/types';

// Case-insensitive match on name or description; the search text is used as typed.
export function matchesLensSearch(type: Pick<LensType, 'name' | 'description'>, search: string): boolean {
  const needle = search.toLowerCase();
  return type.name.toLowerCase().includes(needle) || type.description.toLowerCase().includes(needle);
}
