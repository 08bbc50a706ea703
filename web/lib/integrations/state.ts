import type { IntegrationRecord } from './types';

export type Selection = Record<string, IntegrationRecord>;

// Platform ids that the configuration requires: the text elements of its
// list; anything else counts as no requirement.
export function requiredPlatformsOf(requiredIntegrations: unknown): string[] {
  if (!Array.isArray(requiredIntegrations)) return [];
  return requiredIntegrations.filter((item): item is string => typeof item === 'string');
}

// Per platform, the first own record in list order, else the first record.
export function defaultSelection(all: IntegrationRecord[]): Selection {
  const selection: Selection = {};
  for (const record of all) {
    const current = selection[record.integration_platform];
    if (!current || (record.isOwner && !current.isOwner)) selection[record.integration_platform] = record;
  }
  return selection;
}

// Fills platforms without an entry, replaces entries whose integration is no
// longer listed, keeps the user's other choices. Returns the same object when
// nothing changed.
export function keepSelection(current: Selection, defaults: Selection, all: IntegrationRecord[]): Selection {
  const listed = new Set(all.map((record) => record.id));
  const next: Selection = { ...current };
  let changed = false;
  for (const [platform, record] of Object.entries(defaults)) {
    if (!next[platform]) {
      next[platform] = record;
      changed = true;
    }
  }
  for (const [platform, record] of Object.entries(next)) {
    if (listed.has(record.id)) continue;
    if (defaults[platform]) {
      next[platform] = defaults[platform];
    } else {
      delete next[platform];
    }
    changed = true;
  }
  return changed ? next : current;
}

// Required platforms that have no active integration or are not confirmed.
export function missingPlatforms(required: string[], all: IntegrationRecord[], confirmed: string[]): string[] {
  const active = new Set(all.filter((record) => record.is_active).map((record) => record.integration_platform));
  const confirmedSet = new Set(confirmed);
  return required.filter((platform) => !active.has(platform) || !confirmedSet.has(platform));
}

// Platforms reached through exactly one integration (own or shared, active or
// not) that are not confirmed yet.
export function platformsToAutoConfirm(all: IntegrationRecord[], confirmed: string[]): string[] {
  const counts = new Map<string, number>();
  for (const record of all) counts.set(record.integration_platform, (counts.get(record.integration_platform) ?? 0) + 1);
  return [...counts].filter(([platform, count]) => count === 1 && !confirmed.includes(platform)).map(([p]) => p);
}
