// A finite number, or undefined. Texts are read from their start like a
// decimal literal ("12.5 EUR" gives 12.5); the rest is ignored.
export function toNumber(value: unknown): number | undefined {
  if (value === undefined || value === null) return undefined;
  const number = typeof value === 'number' ? value : Number.parseFloat(String(value));
  return Number.isFinite(number) ? number : undefined;
}
