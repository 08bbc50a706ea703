import { isNumber } from '@/data/layer/eventSelection';
import type { EventRecord } from '@/data/records';

export interface EventRefIds {
  deal: number[];
  project: number[];
  location: number[];
}

// Distinct numeric deal, project and location ids of the events, each in
// order of first appearance, in one pass over a possibly large list.
export function eventRefIds(events: readonly EventRecord[]): EventRefIds {
  const deal = new Set<number>();
  const project = new Set<number>();
  const location = new Set<number>();
  for (const event of events) {
    const dealId = event.deal?.id;
    const projectId = event.project?.id;
    const locationId = event.location?.id;
    if (isNumber(dealId)) deal.add(dealId);
    if (isNumber(projectId)) project.add(projectId);
    if (isNumber(locationId)) location.add(locationId);
  }
  return { deal: [...deal], project: [...project], location: [...location] };
}
