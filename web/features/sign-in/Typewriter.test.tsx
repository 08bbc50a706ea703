import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Typewriter } from './Typewriter';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('Typewriter', () => {
  it.each([
    ['reveals piece by piece', false, 0, 1],
    ['shows the whole text at once with reduced motion', true, 1, 7],
  ])('%s', (_case, reduced, completedAtStart, visibleAtStart) => {
    vi.useFakeTimers();
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: reduced && query === '(prefers-reduced-motion: reduce)',
    }));
    const onComplete = vi.fn();
    const { container } = render(<Typewriter text="Enter the 6-digit code:" onComplete={onComplete} />);
    const visible = () =>
      [...container.querySelectorAll('span')].filter((span) => span.style.animation || span.style.opacity === '1')
        .length;
    expect(onComplete).toHaveBeenCalledTimes(completedAtStart);
    expect(visible()).toBe(visibleAtStart);
    act(() => vi.advanceTimersByTime(210));
    expect(onComplete).toHaveBeenCalledOnce();
    expect(visible()).toBe(7);
  });
});
