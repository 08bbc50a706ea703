import type { EventLocation } from '../analytics/WorldDataFormatter';

// One marker as the globe takes it: an event location whose status may be
// missing (drawn as "other").
export type GlobeMarker = Omit<EventLocation, 'status'> & { status?: string | null };

// What a marker's hover card shows; the world data's display records
// (EnrichedEventLocation) carry these fields and more.
export interface GlobeCardRecord {
  artist: string;
  status?: string | null;
  title: string;
  venue?: string | null;
  city?: string | null;
  country?: string | null;
  formattedDate: string;
  formattedRevenue: string;
}

export type MarkerKind = 'confirmed' | 'option' | 'interest' | 'other';

// Hover picking tries the kinds in this order; the first kind with a
// visible hit wins.
export const MARKER_KINDS_BY_PRIORITY: readonly MarkerKind[] = ['confirmed', 'option', 'interest', 'other'];
