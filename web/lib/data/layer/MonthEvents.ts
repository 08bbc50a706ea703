import { currentMonth, parseDateTime, parseMonthKey, toMonthKey, type MonthKey } from '../dates';
import type { EventRecord } from '../records';
import { projectIdOf, readsAsNumber } from './eventSelection';

interface LocalStarts {
  zone: string;
  times: Float64Array;
  months: (MonthKey | null)[] | null;
}

// A loaded month: its events as delivered, with what every range read asks of
// them worked out once. Start times depend on the time zone they were read in,
// so they are kept for one zone and read again when it changes.
export class MonthEvents {
  // Per event, in delivered order.
  readonly ids: (number | undefined)[];
  readonly projectIds: (number | undefined)[];
  readonly statuses: (string | undefined)[]; // lower-cased; undefined when missing or empty
  private local: LocalStarts | null = null;

  constructor(
    readonly key: MonthKey,
    readonly events: EventRecord[],
  ) {
    this.ids = events.map((event) => readsAsNumber(event.id));
    this.projectIds = events.map(projectIdOf);
    this.statuses = events.map(({ status }) =>
      typeof status === 'string' && status !== '' ? status.toLowerCase() : undefined,
    );
  }

  // Start of each event in epoch milliseconds; NaN when it cannot be read.
  startTimes(zone: string): Float64Array {
    return this.localStarts(zone).times;
  }

  // The local month of each event's start, as monthKey reads it; null when the
  // start cannot be read.
  startMonths(zone: string): (MonthKey | null)[] {
    const local = this.localStarts(zone);
    local.months ??= monthsOf(local.times, this.key);
    return local.months;
  }

  private localStarts(zone: string): LocalStarts {
    if (this.local?.zone !== zone) {
      const times = new Float64Array(this.events.length);
      this.events.forEach((event, i) => {
        times[i] = parseDateTime(event.start)?.getTime() ?? Number.NaN;
      });
      this.local = { zone, times, months: null };
    }
    return this.local;
  }
}

// Nearly every start lies in the month it was delivered for, and those share
// its key; a start outside it (a text with a zone offset) is placed on its own.
function monthsOf(times: Float64Array, key: MonthKey): (MonthKey | null)[] {
  const { year, month } = parseMonthKey(key);
  // The Date constructor moves years below 100 into the 1900s: no shortcut there.
  const own =
    year >= 100 ? { from: new Date(year, month - 1, 1).getTime(), to: new Date(year, month, 1).getTime() } : null;
  const months: (MonthKey | null)[] = new Array(times.length);
  times.forEach((time, i) => {
    if (Number.isNaN(time)) months[i] = null;
    else if (own && time >= own.from && time < own.to) months[i] = key;
    else months[i] = toMonthKey(currentMonth(new Date(time)));
  });
  return months;
}
