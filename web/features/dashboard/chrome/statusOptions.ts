export type StatusValue = 'confirmed' | 'option' | 'interest' | 'cancelled';

export interface StatusOption {
  value: StatusValue;
  label: string;
  color: string;
}

// The event statuses a lens can filter on, in the order the panel lists them.
export const STATUS_OPTIONS: readonly StatusOption[] = [
  { value: 'confirmed', label: 'Confirmed', color: '#10b981' },
  { value: 'option', label: 'Option', color: '#3b82f6' },
  { value: 'interest', label: 'Interest', color: '#f59e0b' },
  { value: 'cancelled', label: 'Cancelled', color: '#ef4444' },
];

// Status marks are drawn with the theme's gradients, never with `color`.
export function statusMarkClass(status: string): string {
  return `gradient-${status}`;
}
