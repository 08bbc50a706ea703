'use client';

import { useLensManagement } from './lensManagementContext';
import { EmptyDashboardHint } from './EmptyDashboardHint';

export function LensGrid() {
  const { getInstanceViews, updateInstanceTitle, updateInstanceFilters, updateInstanceState, removeInstance } =
    useLensManagement();
  const views = getInstanceViews();

  if (views.length === 0) return <EmptyDashboardHint />;

  return (
    <>
      {/* Under the page's title and over the lens titles, for the heading outline only. */}
      <h2 className="sr-only">Lenses</h2>
      <div className="grid grid-cols-2 items-start gap-6 p-12 min-[80rem]:grid-cols-3">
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
              onRemoveInstance={() => removeInstance(instanceId)}
            />
          );
        })}
      </div>
    </>
  );
}
