import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useTimedError } from './useTimedError';

describe('errors of the sign-in flow', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('clear 5 seconds after the last one was set', () => {
    const { result } = renderHook(() => useTimedError());
    act(() => result.current[1]('Failed to verify email'));
    act(() => vi.advanceTimersByTime(3_000));
    act(() => result.current[1]('Invalid code'));
    act(() => vi.advanceTimersByTime(4_999));
    expect(result.current[0]).toBe('Invalid code');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current[0]).toBeNull();
  });

  it('an error set at second 0 is gone at second 5', () => {
    const { result } = renderHook(() => useTimedError());
    act(() => result.current[1]('Failed to process request'));
    act(() => vi.advanceTimersByTime(4_999));
    expect(result.current[0]).toBe('Failed to process request');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current[0]).toBeNull();
  });
});
