import type { IntegrationRecord } from '@/lib/integrations/types';
import { LENS_TYPES } from './lensTypes';
import type { LensInstance, LensType } from '../framework/types';

export interface InstanceView {
  instance: LensInstance;
  meta: LensType;
}

// Without a selected KEVRA record, or with one that does not say otherwise,
// the user works with their own data and sees everything.
function actsAsOwner(selectedKevra: IntegrationRecord | null): boolean {
  return !selectedKevra || selectedKevra.isOwner == null || selectedKevra.isOwner === true;
}

function isVisible(type: LensType, selectedKevra: IntegrationRecord | null): boolean {
  if (actsAsOwner(selectedKevra)) return true;
  if (!type.requiredScopes || type.requiredScopes.length === 0) return true;
  const granted = selectedKevra?.scopes ?? [];
  return type.requiredScopes.every((scope) => granted.includes(scope));
}

export function visibleLensTypes(selectedKevra: IntegrationRecord | null): LensType[] {
  return LENS_TYPES.filter((type) => isVisible(type, selectedKevra));
}

// Instances of unknown or hidden types are left out here but stay in the
// list, so they return once the scopes allow them.
export function visibleInstanceViews(
  instances: readonly LensInstance[],
  selectedKevra: IntegrationRecord | null,
): InstanceView[] {
  const visible = visibleLensTypes(selectedKevra);
  return instances.flatMap((instance) => {
    const meta = visible.find((type) => type.id === instance.typeId);
    return meta ? [{ instance, meta }] : [];
  });
}
