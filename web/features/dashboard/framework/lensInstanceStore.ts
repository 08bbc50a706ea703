import { getData, removeData, saveData } from '@/lib/storage';
import { LEGACY_LENS_INSTANCES_KEY, LEGACY_SELECTED_LENSES_KEY, lensInstancesKey } from '@/lib/storage/keys';
import type { LensInstance } from './types';

// A stored value that is present but not a list counts as missing; the
// elements themselves are taken as they are.
async function readList<T>(key: string): Promise<T[] | null> {
  const value = await getData<unknown>(key);
  return Array.isArray(value) ? (value as T[]) : null;
}

// The user's own list; else the list kept before lists were per user (taken
// over under the user's key); else one lens per type id of the oldest form.
export async function loadLensInstances(userId: string): Promise<LensInstance[]> {
  const own = await readList<LensInstance>(lensInstancesKey(userId));
  if (own) return own;

  const legacy = await readList<LensInstance>(LEGACY_LENS_INSTANCES_KEY);
  if (legacy) {
    await saveData(lensInstancesKey(userId), legacy);
    return legacy;
  }

  const typeIds = await readList<string>(LEGACY_SELECTED_LENSES_KEY);
  if (typeIds) {
    const now = Date.now();
    return typeIds.map((typeId, index) => ({ instanceId: `${now}-${index}`, typeId, title: typeId }));
  }
  return [];
}

export function saveLensInstances(userId: string, instances: LensInstance[]): Promise<void> {
  return saveData(lensInstancesKey(userId), instances);
}

// Only after a successful load, so the older keys are always read first.
export async function removeLegacyLensKeys(): Promise<void> {
  await removeData(LEGACY_LENS_INSTANCES_KEY);
  await removeData(LEGACY_SELECTED_LENSES_KEY);
}
