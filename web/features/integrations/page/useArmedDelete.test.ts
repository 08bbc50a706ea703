import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useArmedDelete } from './useArmedDelete';

describe('the delete button window', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('disarms 3,000 ms after arming', () => {
    const { result } = renderHook(() => useArmedDelete());
    act(() => result.current.arm('a'));
    act(() => vi.advanceTimersByTime(2_999));
    expect(result.current.armedId).toBe('a');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.armedId).toBeNull();
  });

  it('a second card armed within the window keeps its own full window', () => {
    const { result } = renderHook(() => useArmedDelete());
    act(() => result.current.arm('a'));
    act(() => vi.advanceTimersByTime(2_000));
    act(() => result.current.arm('b'));
    act(() => vi.advanceTimersByTime(1_500)); // past the first card's end
    expect(result.current.armedId).toBe('b');
    act(() => vi.advanceTimersByTime(1_500));
    expect(result.current.armedId).toBeNull();
  });

  it('releasing an arming leaves a later arming alone', () => {
    const { result } = renderHook(() => useArmedDelete());
    act(() => result.current.arm('a'));
    const first = result.current.armingOf('a');
    act(() => result.current.arm('b'));
    act(() => result.current.release(first));
    expect(result.current.armedId).toBe('b');
    act(() => result.current.release(result.current.armingOf('b')));
    expect(result.current.armedId).toBeNull();
  });
});
