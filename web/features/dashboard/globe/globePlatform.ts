import { type Camera, type Scene, Texture, WebGLRenderer } from 'three';
import { decodeImage } from '@/ui/decodeImage';
import { whenIdle } from '@/ui/whenIdle';

// The part of the WebGL renderer that the globe uses; tests pass a stand-in
// where there is no WebGL.
export interface GlobeRenderer {
  readonly domElement: HTMLCanvasElement;
  setPixelRatio(ratio: number): void;
  setSize(width: number, height: number): void;
  render(scene: Scene, camera: Camera): void;
  dispose(): void;
  forceContextLoss(): void;
}

export interface GlobePlatform {
  // A renderer whose canvas is made at this drawing size before its context:
  // every later change of the size allocates and clears the drawing buffers
  // again, which costs a software GL about as much as drawing a frame.
  createRenderer(width: number, height: number): GlobeRenderer;
  // `onLoad` is called once the image is there to be drawn.
  loadTexture(url: string, onLoad: () => void): Texture;
}

// The image is decoded away from the page's thread into an ImageBitmap and
// closed as soon as it is uploaded: the GL keeps its own copy, so the page
// need not hold the decoded pixels for as long as the globe is shown. The
// upload (a software GL's tenth of a second or more, mipmaps included) waits
// until the page's thread is free, so that it does not hold up the lenses'
// figures; the earth is drawn untextured until then. A texture that fails to
// load stays without an image and draws nothing.
export function loadUploadOnceTexture(url: string, onLoad: () => void): Texture {
  const texture = new Texture();
  // WebGL does not flip ImageBitmaps on upload: they are flipped while decoding.
  texture.flipY = false;
  let cancelUpload = () => {};
  let disposed = false;
  texture.addEventListener('dispose', () => {
    disposed = true;
    cancelUpload();
  });
  decodeImage(url, { imageOrientation: 'flipY', premultiplyAlpha: 'none' }).then(
    (bitmap) => {
      if (disposed) return bitmap.close();
      const cancelIdle = whenIdle(() => {
        texture.image = bitmap;
        texture.onUpdate = () => {
          texture.onUpdate = null;
          texture.image = null;
          bitmap.close();
        };
        texture.needsUpdate = true;
        onLoad();
      });
      // Taken down before its upload: the bitmap goes with it.
      cancelUpload = () => {
        cancelIdle();
        bitmap.close();
      };
    },
    (error) => console.error(`Globe texture ${url} could not be loaded:`, error),
  );
  return texture;
}

export function sizedCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

export const webGlPlatform: GlobePlatform = {
  createRenderer: (width, height) =>
    new WebGLRenderer({
      canvas: sizedCanvas(width, height),
      antialias: true,
      alpha: true,
      powerPreference: 'high-performance',
    }),
  loadTexture: loadUploadOnceTexture,
};
