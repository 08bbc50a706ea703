import type { ComponentType } from 'react';
import type { LensFilters } from '../analytics/lensFilters';

export type { LensFilters };

// A KEVRA resource that a share grants and a lens type requires.
export type DataScope = 'projects' | 'events' | 'deals' | 'locations' | 'contacts' | 'travels' | 'invoices';

// The view state a lens keeps across visits; each view uses only its fields.
export interface LensState {
  pinnedProjectIds?: number[];
  pinnedCountries?: string[];
}

// One placed lens. The stored form is exactly these fields, as JSON.
export interface LensInstance {
  instanceId: string;
  typeId: string;
  title: string;
  filters?: LensFilters;
  state?: LensState;
}

// What the grid hands to every lens view.
export interface LensViewProps {
  className?: string;
  instanceId?: string;
  title?: string;
  initialFilters?: LensFilters;
  initialState?: LensState;
  onTitleSubmit?: (title: string) => void;
  onFiltersChange?: (filters: LensFilters) => void;
  onStateChange?: (state: LensState) => void;
  onRemoveInstance?: () => void;
}

// One row of the lens catalogue.
export interface LensType {
  id: string;
  name: string;
  description: string;
  component: ComponentType<LensViewProps>;
  requiredScopes: DataScope[];
}
