import { findLensType } from './lensTypes';
import type { LensFilters, LensInstance, LensState } from '../framework/types';

// Pure operations on a lens list. Each returns a new list, or the same list
// when the instance id is not in it.

export function newInstanceId(nowMs: number, randomFraction: number): string {
  const fractionDigits = randomFraction.toString(36).split('.')[1] ?? '';
  return `${nowMs}-${fractionDigits.slice(0, 6)}`;
}

export function instanceTitle(typeId: string, title?: string): string {
  const trimmed = title?.trim();
  if (trimmed) return trimmed;
  return findLensType(typeId)?.name ?? typeId;
}

export function createInstance(
  typeId: string,
  title?: string,
  filters?: LensFilters,
  nowMs = Date.now(),
  randomFraction = Math.random(),
): LensInstance {
  const instance: LensInstance = {
    instanceId: newInstanceId(nowMs, randomFraction),
    typeId,
    title: instanceTitle(typeId, title),
  };
  if (filters !== undefined) instance.filters = filters;
  return instance;
}

function updateOne(
  list: LensInstance[],
  instanceId: string,
  change: (instance: LensInstance) => LensInstance,
): LensInstance[] {
  if (!list.some((instance) => instance.instanceId === instanceId)) return list;
  return list.map((instance) => (instance.instanceId === instanceId ? change(instance) : instance));
}

export function withoutInstance(list: LensInstance[], instanceId: string): LensInstance[] {
  if (!list.some((instance) => instance.instanceId === instanceId)) return list;
  return list.filter((instance) => instance.instanceId !== instanceId);
}

export function withTitle(list: LensInstance[], instanceId: string, title: string): LensInstance[] {
  return updateOne(list, instanceId, (instance) => ({ ...instance, title }));
}

export function withFilters(list: LensInstance[], instanceId: string, filters: LensFilters): LensInstance[] {
  return updateOne(list, instanceId, (instance) => ({ ...instance, filters: { ...instance.filters, ...filters } }));
}

export function withState(list: LensInstance[], instanceId: string, state: LensState): LensInstance[] {
  return updateOne(list, instanceId, (instance) => ({ ...instance, state: { ...instance.state, ...state } }));
}
