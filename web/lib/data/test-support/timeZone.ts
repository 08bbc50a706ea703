import { afterEach } from 'vitest';

// Zones west and east of UTC, with daylight saving at 02:00 and at midnight
// (Santiago skips 00:00-01:00 in September), and the farthest offsets.
export const TIME_ZONES = [
  'UTC',
  'America/Los_Angeles',
  'Europe/Berlin',
  'America/Santiago',
  'Australia/Sydney',
  'Pacific/Kiritimati',
  'Pacific/Pago_Pago',
] as const;

// Node reads TZ afresh whenever it is assigned.
export function switchTimeZone(zone: string): void {
  process.env.TZ = zone;
}

export function restoreTimeZoneAfterEach(): void {
  const original = process.env.TZ;
  afterEach(() => {
    if (original === undefined) delete process.env.TZ;
    else process.env.TZ = original;
  });
}
