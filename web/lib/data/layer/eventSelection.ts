// A finite number when the value is one or is a text that reads as one.
export function readsAsNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string' || value.trim() === '') return undefined;
  const number = Number(value);
  return Number.isFinite(number) ? number : undefined;
}

export function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function projectIdOf(event: { project?: { id?: unknown } | null }): number | undefined {
  const id = event.project?.id;
  return isNumber(id) ? id : undefined;
}

// The statuses asked for, lower-cased, empty texts left out; none means every status.
export function wantedStatuses(statuses?: readonly string[] | null): Set<string> {
  return new Set((statuses ?? []).filter((s) => typeof s === 'string' && s !== '').map((s) => s.toLowerCase()));
}
