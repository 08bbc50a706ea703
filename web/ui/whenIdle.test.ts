import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { whenIdle } from './whenIdle';

// The page's clock runs with the fake timers, plus the time long tasks held the thread.
let held = 0;
beforeEach(() => {
  held = 0;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.spyOn(performance, 'now').mockImplementation(() => Date.now() + held);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// A long task: the timer due now fires this much later than it was meant to.
const busy = (ms: number) => (held += ms);

describe('whenIdle', () => {
  it('runs the task after two timers in a row fire on time', () => {
    const task = vi.fn();
    whenIdle(task);
    vi.advanceTimersByTime(50);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(50);
    expect(task).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(500);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it('waits while the thread is busy, and not at all once cancelled', () => {
    const task = vi.fn();
    whenIdle(task);
    vi.advanceTimersByTime(50);
    // A long task makes the next timer late: the count starts again.
    vi.advanceTimersByTime(40);
    busy(200);
    vi.advanceTimersByTime(10);
    vi.advanceTimersByTime(50);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(50);
    expect(task).toHaveBeenCalledTimes(1);

    const cancelled = vi.fn();
    whenIdle(cancelled)();
    vi.advanceTimersByTime(500);
    expect(cancelled).not.toHaveBeenCalled();
  });
});
