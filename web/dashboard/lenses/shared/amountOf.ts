// Missing or non-numeric amounts count 0 wherever a lens adds, compares or divides.
export function amountOf(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}
