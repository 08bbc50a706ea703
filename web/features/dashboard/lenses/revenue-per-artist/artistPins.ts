import type { RankedArtist } from '../../analytics/ArtistTimeSeriesService';
import { compareLocale } from '../../analytics/localeOrder';

// The chips of the artist strip: names containing the search text (case
// folded, not trimmed), in the locale's alphabetical order with numbers in
// human order.
export function artistChips(projects: readonly RankedArtist[], search: string): RankedArtist[] {
  const needle = search.toLowerCase();
  return projects
    .filter((project) => String(project.name).toLowerCase().includes(needle))
    .sort((a, b) => compareLocale(String(a.name), String(b.name)));
}
