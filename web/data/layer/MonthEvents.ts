import { parseDateTime } from '../dates';
import type { EventRecord } from '../records';
import { projectIdOf, readsAsNumber } from './eventSelection';

// A loaded month: its events as delivered, with what every range read asks of
// them worked out once. Start times depend on the time zone they were read in,
// so they are kept for one zone and read again when it changes.
export class MonthEvents {
  // Per event, in delivered order.
  readonly ids: (number | undefined)[];
  readonly projectIds: (number | undefined)[];
  readonly statuses: (string | undefined)[]; // lower-cased; undefined when missing or empty
  private starts: { zone: string; times: Float64Array } | null = null;

  constructor(readonly events: EventRecord[]) {
    this.ids = events.map((event) => readsAsNumber(event.id));
    this.projectIds = events.map(projectIdOf);
    this.statuses = events.map(({ status }) => (typeof status === 'string' && status !== '' ? status.toLowerCase() : undefined));
  }

  // Start of each event in epoch milliseconds; NaN when it cannot be read.
  startTimes(zone: string): Float64Array {
    if (this.starts?.zone !== zone) {
      const times = new Float64Array(this.events.length);
      this.events.forEach((event, i) => {
        times[i] = parseDateTime(event.start)?.getTime() ?? Number.NaN;
      });
      this.starts = { zone, times };
    }
    return this.starts.times;
  }
}
