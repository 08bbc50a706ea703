import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useDataLayer } from './DataLayerProvider';
import { GlobalRefreshProvider, useGlobalRefresh } from './GlobalRefreshProvider';

describe('GlobalRefreshProvider', () => {
  it('starts at 0 and counts each request, keeping the request function', () => {
    const seen: Array<() => void> = [];
    function Probe() {
      const { refreshEpoch, requestGlobalRefresh } = useGlobalRefresh();
      seen.push(requestGlobalRefresh);
      return <button onClick={requestGlobalRefresh}>epoch {refreshEpoch}</button>;
    }
    render(
      <GlobalRefreshProvider>
        <Probe />
      </GlobalRefreshProvider>,
    );
    expect(screen.getByRole('button')).toHaveTextContent('epoch 0');
    act(() => screen.getByRole('button').click());
    act(() => screen.getByRole('button').click());
    expect(screen.getByRole('button')).toHaveTextContent('epoch 2');
    expect(new Set(seen).size).toBe(1);
  });
});

describe('hooks outside their providers', () => {
  it.each([
    [useDataLayer, 'useDataLayer must be used within a DataLayerProvider'],
    [useGlobalRefresh, 'useGlobalRefresh must be used within a GlobalRefreshProvider'],
  ])('%o throws "%s"', (hook, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    function Probe() {
      hook();
      return null;
    }
    expect(() => render(<Probe />)).toThrow(message);
    vi.restoreAllMocks();
  });
});
