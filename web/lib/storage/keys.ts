// Every storage key of the system. Per-user keys are a stem, "-" and the
// signed-in user's id.

export const AUTH_SESSION_KEY = 'central_auth_session';
export const LEGACY_AUTH_KEYS = ['central_auth', 'sb-central-auth-token'] as const;

export const CONFIRMED_INTEGRATIONS_STEM = 'confirmed-integrations';
export const confirmedIntegrationsKey = (userId: string) => `${CONFIRMED_INTEGRATIONS_STEM}-${userId}`;

export const LENS_INSTANCES_STEM = 'dashboard_lens_instances';
export const lensInstancesKey = (userId: string) => `${LENS_INSTANCES_STEM}-${userId}`;
export const LEGACY_LENS_INSTANCES_KEY = LENS_INSTANCES_STEM;
export const LEGACY_SELECTED_LENSES_KEY = 'selected_lenses';

export const LENS_CACHE_KEY = 'lens-cache-data';

export const GEO_COUNTRY_LIST_KEY = 'geo_country_list_v1';
export const GEO_COUNTRY_MAPPING_KEY = 'geo_country_mapping_v1';
export const COMMISSION_COUNTRY_LIST_KEY = 'agency_commission_country_list_v1';
export const COMMISSION_COUNTRY_MAPPING_KEY = 'agency_commission_country_mapping_v1';
export const GEO_CONTINENT_LIST_KEY = 'geo_continent_list_v1';
export const GEO_CONTINENT_MAPPING_KEY = 'geo_continent_mapping_v1';
