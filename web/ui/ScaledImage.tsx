'use client';

import { useEffect, useRef } from 'react';
import { log } from '@/lib/log';
import { decodeImage } from './decodeImage';

export interface ScaledImageProps {
  src: string;
  alt: string;
  // The square it is shown in, in CSS pixels.
  size: number;
  className?: string;
}

// A large picture shown small. A worker decodes it at the size it is drawn
// (WebKit decodes an <img> on the page's thread, whole: the title bar's
// 2048 x 2048 icon held the dashboard's start up for a tenth of a second);
// it is drawn into a canvas that reads as an image, empty until then.
export function ScaledImage({ src, alt, size, className }: ScaledImageProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    if (typeof createImageBitmap === 'undefined') return;
    let shown = true;
    const pixels = Math.round(size * (window.devicePixelRatio || 1));
    decodeImage(src, { resizeWidth: pixels, resizeHeight: pixels, resizeQuality: 'high' }).then(
      (bitmap) => {
        const canvas = canvasRef.current;
        if (shown && canvas) {
          canvas.width = bitmap.width;
          canvas.height = bitmap.height;
          canvas.getContext('2d')?.drawImage(bitmap, 0, 0);
        }
        bitmap.close();
      },
      (error) => log.warn(`${src} could not be shown:`, error),
    );
    return () => {
      shown = false;
    };
  }, [src, size]);

  return (
    <canvas ref={canvasRef} role="img" aria-label={alt} className={className} style={{ width: size, height: size }} />
  );
}
