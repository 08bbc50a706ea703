import type { GlobeMarker } from './globeTypes';
import { splitByKind } from './markerKind';

// The globe's figures in words, for readers who cannot see the canvas.
export function globeSummary(markers: readonly GlobeMarker[]): string {
  if (markers.length === 0) return 'No events on the globe.';
  const byKind = splitByKind(markers);
  const parts = (['confirmed', 'option', 'interest', 'other'] as const)
    .filter((kind) => byKind[kind].length > 0)
    .map((kind) => `${byKind[kind].length} ${kind}`);
  const events = markers.length === 1 ? 'event' : 'events';
  return `${markers.length} ${events} on the globe: ${parts.join(', ')}.`;
}
