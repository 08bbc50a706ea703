import { findPlatform } from '../../../lib/integrations/platforms';
import type { IntegrationRecord } from '../../../lib/integrations/types';

// What one platform's section of the integrations page holds, decided from
// the page's lists and the context's selection.
export interface SectionLayout {
  platform: string;
  heading: string;
  // Own record first, then the shares; empty unless there is a choice to make.
  choices: IntegrationRecord[];
  selectedId: string | null;
  sharedCard: { record: IntegrationRecord; scopes: string[] } | null;
  own: IntegrationRecord | null;
  addLabel: 'Add My Own API Key' | 'Add API Key' | null;
}

export function sectionLayout(
  platform: string,
  owned: IntegrationRecord[],
  shared: IntegrationRecord[],
  selected: IntegrationRecord | null,
): SectionLayout {
  const own = owned.find((record) => record.integration_platform === platform) ?? null;
  const shares = shared.filter((record) => record.integration_platform === platform);
  const choices = own ? [own, ...shares] : shares;
  // The card speaks of a share: a selection that is the user's own record
  // (a moment after it was deleted, before the context has refreshed) is not
  // shown as "shared by" the user.
  const cardRecord = selected && !selected.isOwner ? selected : shares[0];
  const cardScopes = cardRecord?.scopes ?? shares[0]?.scopes ?? [];
  return {
    platform,
    heading: findPlatform(platform)?.name ?? platform.toUpperCase(),
    choices: choices.length > 1 ? choices : [],
    selectedId: selected?.id ?? null,
    sharedCard: !own && shares.length > 0 ? { record: cardRecord, scopes: cardScopes } : null,
    own,
    addLabel: own ? null : shares.length > 0 ? 'Add My Own API Key' : 'Add API Key',
  };
}

export function pageSections(
  required: string[],
  owned: IntegrationRecord[],
  shared: IntegrationRecord[],
  selectedOf: (platform: string) => IntegrationRecord | null,
): SectionLayout[] {
  return required.map((platform) => sectionLayout(platform, owned, shared, selectedOf(platform)));
}
