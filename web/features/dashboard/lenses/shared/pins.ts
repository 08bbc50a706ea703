// Pins shared by several lenses: the artist and country limits hold wherever
// those pins are offered.
export const MAX_PINNED_ARTISTS = 10;
export const MAX_PINNED_COUNTRIES = 10;

// Unpins a pinned key, pins another while there is room, else returns the
// same list so that nothing changes.
export function togglePin<K>(pinned: readonly K[], key: K, limit = Number.POSITIVE_INFINITY): readonly K[] {
  if (pinned.includes(key)) return pinned.filter((item) => item !== key);
  return pinned.length < limit ? [...pinned, key] : pinned;
}

export const toggleArtistPin = (pinned: readonly number[], projectId: number) =>
  togglePin(pinned, projectId, MAX_PINNED_ARTISTS);

export const toggleCountryPin = (pinned: readonly string[], country: string) =>
  togglePin(pinned, country, MAX_PINNED_COUNTRIES);
