import { AgencyCommissionLens } from '../lenses/agency-commission/AgencyCommissionLens';
import { DealTypesLens } from '../lenses/revenue-over-time/DealTypesLens';
import { GeoLens } from '../lenses/geo/GeoLens';
import { RosterLens } from '../lenses/roster/RosterLens';
import { TimeLens } from '../lenses/revenue-per-artist/TimeLens';
import { TotalsLens } from '../lenses/totals/TotalsLens';
import { WorldLens } from '../lenses/world/WorldLens';
import type { LensType } from '../framework/types';

// The catalogue, in the order the add-lens dialog lists it. Stored instances
// of types not listed here are kept and never shown.
export const LENS_TYPES: LensType[] = [
  {
    id: 'totals',
    name: 'Total Revenue',
    description: 'Total revenues filtered by event status and date range',
    component: TotalsLens,
    requiredScopes: ['events', 'deals'],
  },
  {
    id: 'deal-types',
    name: 'Revenue Over Time',
    description: 'Monthly gross split by status',
    component: DealTypesLens,
    requiredScopes: ['events', 'deals'],
  },
  {
    id: 'time',
    name: 'Revenue per Artist',
    description: 'Top artists trends across months',
    component: TimeLens,
    requiredScopes: ['events', 'deals', 'projects'],
  },
  {
    id: 'roster',
    name: 'Top Artists',
    description: 'Track artist revenue by event status and date range',
    component: RosterLens,
    requiredScopes: ['events', 'deals', 'projects'],
  },
  {
    id: 'geo',
    name: 'Revenue Per Country',
    description: 'Total gross fee by country',
    component: GeoLens,
    requiredScopes: ['events', 'deals', 'locations'],
  },
  {
    id: 'agency-commission',
    name: 'Total Agency Commission Revenue',
    description: 'Track commission by artist and country based on gross fees',
    component: AgencyCommissionLens,
    requiredScopes: ['events', 'deals', 'projects', 'locations'],
  },
  {
    id: 'world',
    name: 'The Globe',
    description: 'Worldwide performance',
    component: WorldLens,
    requiredScopes: ['events', 'deals', 'locations'],
  },
];

export function findLensType(id: string): LensType | undefined {
  return LENS_TYPES.find((type) => type.id === id);
}
