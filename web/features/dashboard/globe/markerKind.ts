import type { MarkerKind } from './globeTypes';

export function markerKind(status: string | null | undefined): MarkerKind {
  const lowered = (status ?? '').toLowerCase();
  return lowered === 'confirmed' || lowered === 'option' || lowered === 'interest' ? lowered : 'other';
}

// Within a kind the n-th marker and the n-th record belong together.
export function splitByKind<T extends { status?: string | null }>(items: readonly T[]): Record<MarkerKind, T[]> {
  const lists: Record<MarkerKind, T[]> = { confirmed: [], option: [], interest: [], other: [] };
  for (const item of items) lists[markerKind(item.status)].push(item);
  return lists;
}
