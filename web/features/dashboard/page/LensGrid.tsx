'use client';

import { useEffect, useRef } from 'react';
import { useLensManagement } from './lensManagementContext';
import { EmptyDashboardHint } from './EmptyDashboardHint';

type InstanceViews = ReturnType<ReturnType<typeof useLensManagement>['getInstanceViews']>;

// Each cell of the grid is its lens's own element, in list order.
function lensElement(grid: HTMLElement | null, views: InstanceViews, instanceId: string): HTMLElement | null {
  const index = views.findIndex(({ instance }) => instance.instanceId === instanceId);
  const element = index < 0 ? null : grid?.children[index];
  return element instanceof HTMLElement ? element : null;
}

// The new lens and those before it grow as their data arrives, which can push
// it out of sight again: while it keeps the focus it is shown again after each
// change of size, until the person acts or the lenses have had time to load.
const SETTLING_MS = 10_000;
const PERSON_ACTS = ['keydown', 'pointerdown', 'wheel', 'touchstart'] as const;

function keepInViewWhileSettling(added: HTMLElement, grid: HTMLElement | null, reveal: () => void): () => void {
  if (typeof ResizeObserver === 'undefined') return () => undefined;
  const observer = new ResizeObserver(() => {
    if (added.contains(document.activeElement)) reveal();
  });
  observer.observe(added);
  if (grid) observer.observe(grid);
  const listening = new AbortController();
  const stop = () => {
    observer.disconnect();
    listening.abort();
    clearTimeout(timer);
  };
  for (const type of PERSON_ACTS) window.addEventListener(type, stop, { capture: true, signal: listening.signal });
  const timer = setTimeout(stop, SETTLING_MS);
  return stop;
}

export function LensGrid() {
  const {
    addedInstanceId,
    getInstanceViews,
    updateInstanceTitle,
    updateInstanceFilters,
    updateInstanceState,
    removeInstance,
  } = useLensManagement();
  const views = getInstanceViews();
  const grid = useRef<HTMLDivElement>(null);
  const viewsRef = useRef(views);
  viewsRef.current = views;

  // A lens just added takes the focus and is scrolled into view, from its
  // head when it is taller than the lens area.
  useEffect(() => {
    const added = addedInstanceId && lensElement(grid.current, viewsRef.current, addedInstanceId);
    if (!added) return;
    added.focus({ preventScroll: true });
    const reveal = () => {
      const area = added.closest('[role=region]');
      const fits = !area || added.offsetHeight <= area.clientHeight;
      added.scrollIntoView({ block: fits ? 'nearest' : 'start' });
    };
    reveal();
    return keepInViewWhileSettling(added, grid.current, reveal);
  }, [addedInstanceId]);

  // The focus of a removed lens goes to its neighbour, or to the lens area
  // when it was the last one, never to the page.
  const remove = (instanceId: string) => {
    const element = lensElement(grid.current, views, instanceId);
    const neighbour = element?.nextElementSibling ?? element?.previousElementSibling;
    const target = neighbour instanceof HTMLElement ? neighbour : grid.current?.closest<HTMLElement>('[role=region]');
    if (element?.contains(document.activeElement)) target?.focus();
    removeInstance(instanceId);
  };

  if (views.length === 0) return <EmptyDashboardHint />;

  return (
    <>
      {/* Under the page's title and over the lens titles, for the heading outline only. */}
      <h2 className="sr-only">Lenses</h2>
      {/* Room under the last row for the floating toolbar, so that it can be scrolled clear of every control. */}
      <div ref={grid} className="grid grid-cols-2 items-start gap-6 p-12 pb-24 min-[80rem]:grid-cols-3">
        {views.map(({ instance, meta }) => {
          const Lens = meta.component;
          const { instanceId } = instance;
          return (
            <Lens
              key={instanceId}
              // The theme lets a lens stretch to its row; on the dashboard each keeps its own height.
              className="self-start"
              instanceId={instanceId}
              title={instance.title}
              initialFilters={instance.filters}
              initialState={instance.state}
              onTitleSubmit={(title) => updateInstanceTitle(instanceId, title)}
              onFiltersChange={(filters) => updateInstanceFilters(instanceId, filters)}
              onStateChange={(state) => updateInstanceState(instanceId, state)}
              onRemoveInstance={() => remove(instanceId)}
            />
          );
        })}
      </div>
    </>
  );
}
