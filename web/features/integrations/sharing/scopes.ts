export interface ShareScope {
  value: string;
  label: string;
}

// The KEVRA resources a share can grant, in the order the panel offers them.
export const SHARE_SCOPES: readonly ShareScope[] = [
  { value: 'projects', label: 'Projects' },
  { value: 'events', label: 'Events' },
  { value: 'deals', label: 'Deals' },
  { value: 'locations', label: 'Locations' },
  { value: 'contacts', label: 'Contacts' },
  { value: 'travels', label: 'Travel' },
  { value: 'invoices', label: 'Invoices' },
];

export const DEFAULT_SHARE_SCOPES: readonly string[] = ['deals', 'events', 'projects', 'locations'];

export function scopeLabel(scope: string): string {
  return SHARE_SCOPES.find((entry) => entry.value === scope)?.label ?? scope;
}
