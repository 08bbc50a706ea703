'use client';

import { useEffect, useId, useMemo, useRef, useState } from 'react';
import type { Point } from './cardPlacement';
import { GlobeCard, venueLine } from './GlobeCard';
import { GlobeEngine } from './GlobeEngine';
import { type GlobePlatform, webGlPlatform } from './globePlatform';
import { ZOOM_PRESETS } from './globeSettings';
import type { GlobeMarker, GlobeCardRecord } from './globeTypes';
import { globeSummary } from './globeSummary';
import { GlobeZoomButtons } from './GlobeZoomButtons';

export interface GlobeProps<R extends GlobeCardRecord> {
  eventLocations?: readonly GlobeMarker[];
  enrichedEvents?: readonly R[];
  // Where there is no WebGL (tests), a stand-in renderer and texture source.
  platform?: GlobePlatform;
}

const NO_MARKERS: readonly GlobeMarker[] = [];

const cardWords = (record: GlobeCardRecord) =>
  [record.artist, record.status, record.title, venueLine(record), record.formattedDate, record.formattedRevenue]
    .filter((part) => part)
    .join(', ');
const NO_RECORDS: readonly never[] = [];

// Thin wrapper around the engine: creates it once when mounted, hands on
// changed lists, renders the zoom buttons and the hovered event's card.
export function Globe<R extends GlobeCardRecord>({
  eventLocations = NO_MARKERS,
  enrichedEvents = NO_RECORDS,
  platform = webGlPlatform,
}: GlobeProps<R>) {
  const containerRef = useRef<HTMLDivElement>(null);
  const engineRef = useRef<GlobeEngine<R> | null>(null);
  const platformRef = useRef(platform);
  const [zoomIndex, setZoomIndex] = useState(0);
  const [hovered, setHovered] = useState<{ record: R; anchor: Point | null } | null>(null);
  const summaryId = useId();
  const summary = useMemo(() => globeSummary(eventLocations), [eventLocations]);

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    let engine: GlobeEngine<R>;
    try {
      engine = new GlobeEngine<R>(
        container,
        {
          onZoomIndexChange: setZoomIndex,
          onHoverChange: (record, anchor) => setHovered(record ? { record, anchor } : null),
        },
        platformRef.current,
      );
    } catch (error) {
      // Without WebGL the lens keeps working around an empty globe area.
      console.error('Globe could not start:', error);
      return;
    }
    engineRef.current = engine;
    return () => {
      engineRef.current = null;
      engine.dispose();
      setHovered(null);
      setZoomIndex(0);
    };
  }, []);

  // Runs after the set-up effect above, on mount as on every list change.
  useEffect(() => {
    engineRef.current?.setData(eventLocations, enrichedEvents);
  }, [eventLocations, enrichedEvents]);

  return (
    <div className="flex w-full flex-col items-center gap-4">
      <div className="relative flex w-full flex-col gap-4">
        {/* Focusable so that the arrow keys turn it and Tab steps through its events; its
            figures are told in words below, and the event shown is read out as it changes. */}
        <div
          ref={containerRef}
          data-testid="globe-canvas"
          role="img"
          aria-label="Globe of the events; the arrow keys turn it, Tab shows one event after another"
          aria-describedby={summaryId}
          tabIndex={0}
          className="min-h-96 w-full overflow-hidden rounded-[10px] bg-transparent"
        />
        <p id={summaryId} className="sr-only">
          {summary}
        </p>
        <p aria-live="polite" className="sr-only">
          {hovered ? cardWords(hovered.record) : ''}
        </p>
        <GlobeZoomButtons
          canZoomIn={zoomIndex < ZOOM_PRESETS.length - 1}
          canZoomOut={zoomIndex > 0}
          onZoomIn={() => engineRef.current?.zoomIn()}
          onZoomOut={() => engineRef.current?.zoomOut()}
        />
        {hovered && <GlobeCard record={hovered.record} anchor={hovered.anchor} area={containerRef} />}
      </div>
    </div>
  );
}
