import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Globe } from './Globe';
import { venueLine } from './GlobeCard';
import { RecordingResizeObserver, recordingPlatform } from './test-support/globeTestPlatform';
import type { GlobeCardRecord } from './globeTypes';
import { statusPillColor } from './statusPillColor';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame'] });
  vi.stubGlobal('ResizeObserver', RecordingResizeObserver);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const record: GlobeCardRecord = {
  artist: 'Nova Trio',
  status: 'Confirmed',
  title: 'Spring Tour',
  venue: 'Olympia',
  city: 'Paris',
  country: 'France',
  formattedDate: 'Mar 15, 2025',
  formattedRevenue: '€12,500.00',
};

describe('Globe', () => {
  it('steps the zoom buttons through the presets, disabling each at its end', () => {
    const { platform } = recordingPlatform();
    render(<Globe platform={platform} />);
    const zoomIn = screen.getByRole('button', { name: 'Zoom in' });
    const zoomOut = screen.getByRole('button', { name: 'Zoom out' });
    expect(zoomOut).toBeDisabled();
    fireEvent.click(zoomIn);
    expect(zoomIn).toBeEnabled();
    expect(zoomOut).toBeEnabled();
    fireEvent.click(zoomIn);
    expect(zoomIn).toBeDisabled();
    fireEvent.click(zoomOut);
    fireEvent.click(zoomOut);
    expect(zoomOut).toBeDisabled();
  });

  it('shows the hovered marker card and releases the renderer when removed', () => {
    const { platform, renderers } = recordingPlatform();
    const { unmount } = render(
      <Globe
        platform={platform}
        eventLocations={[{ lat: 0, lng: -90, status: 'Confirmed' }]}
        enrichedEvents={[record]}
      />,
    );
    const renderer = renderers[0];
    const canvas = renderer.domElement;
    expect(screen.getByTestId('globe-canvas')).toContainElement(canvas);
    canvas.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 400, height: 400 });
    act(() => {
      vi.advanceTimersToNextFrame();
    });
    // 90 degrees west faces the camera in the middle of the canvas.
    act(() => {
      canvas.dispatchEvent(new MouseEvent('pointermove', { clientX: 200, clientY: 200 }));
    });
    const card = screen.getByTestId('globe-card');
    expect(card).toHaveTextContent('Nova Trio');
    expect(card).toHaveTextContent('Spring Tour');
    expect(card).toHaveTextContent('Olympia, Paris, France');
    expect(screen.getByText('Confirmed')).toHaveStyle({ backgroundColor: '#05df72' });

    unmount();
    expect(renderer.disposed && renderer.contextLost).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('leaves an empty globe area instead of failing where WebGL cannot start', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { platform } = recordingPlatform();
    platform.createRenderer = () => {
      throw new Error('Error creating WebGL context.');
    };
    render(<Globe platform={platform} eventLocations={[{ lat: 0, lng: 0, status: 'option' }]} />);
    expect(screen.getByTestId('globe-canvas')).toBeEmptyDOMElement();
    fireEvent.click(screen.getByRole('button', { name: 'Zoom in' }));
    expect(logged).toHaveBeenCalledWith('Globe could not start:', expect.any(Error));
    logged.mockRestore();
  });
});

describe('hover card texts', () => {
  it.each([
    ['confirmed', '#05df72'],
    ['Option', '#ff8b1a'],
    ['potential', '#ff8b1a'],
    ['INTEREST', '#54a2ff'],
    ['cancelled', '#ff6568'],
    ['Declined', '#ff6568'],
    ['pending', '#99a1af'],
    [undefined, '#99a1af'],
  ])('colours the status pill of %s with %s', (status, color) => {
    expect(statusPillColor(status)).toBe(color);
  });

  it.each([
    [{ venue: 'Olympia', city: 'Paris', country: 'France' }, 'Olympia, Paris, France'],
    [{ venue: 'Olympia', city: '', country: 'France' }, 'Olympia, France'],
    [{ venue: 'Olympia', city: null, country: null }, 'Olympia'],
  ])('writes the venue line of %o as %s', (place, line) => {
    expect(venueLine({ ...record, ...place })).toBe(line);
  });
});
