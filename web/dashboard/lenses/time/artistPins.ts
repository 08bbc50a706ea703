import type { RankedArtist } from '../../analytics/ArtistTimeSeriesService';

export const MAX_PINNED_ARTISTS = 10;

// The chips of the artist strip: names containing the search text (case
// folded, not trimmed), in the locale's alphabetical order.
export function artistChips(projects: readonly RankedArtist[], search: string): RankedArtist[] {
  const needle = search.toLowerCase();
  return projects
    .filter((project) => String(project.name).toLowerCase().includes(needle))
    .sort((a, b) => String(a.name).localeCompare(String(b.name)));
}

// Unpins a pinned artist, pins another while there is room, else leaves the pins as they are.
export function toggleArtistPin(pinned: readonly number[], projectId: number): readonly number[] {
  if (pinned.includes(projectId)) return pinned.filter((id) => id !== projectId);
  return pinned.length < MAX_PINNED_ARTISTS ? [...pinned, projectId] : pinned;
}
