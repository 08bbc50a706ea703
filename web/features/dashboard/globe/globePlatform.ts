import { type Camera, ImageBitmapLoader, type Scene, Texture, WebGLRenderer } from 'three';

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
  // Draws into `canvas`, whose width and height are already the drawing size.
  createRenderer(canvas: HTMLCanvasElement): GlobeRenderer;
  // `onLoad` is called once the image is there to be drawn.
  loadTexture(url: string, onLoad: () => void): Texture;
}

// The image is decoded off the main thread into an ImageBitmap and closed
// as soon as it is uploaded: the GL keeps its own copy, so the page need not
// hold the decoded 4096 x 2048 pixels for as long as the globe is shown. A
// texture that fails to load stays without an image and draws nothing.
export function loadUploadOnceTexture(url: string, onLoad: () => void): Texture {
  const texture = new Texture();
  // WebGL does not flip ImageBitmaps on upload: they are flipped while decoding.
  texture.flipY = false;
  new ImageBitmapLoader().setOptions({ imageOrientation: 'flipY', premultiplyAlpha: 'none' }).load(
    url,
    (bitmap) => {
      texture.image = bitmap;
      texture.onUpdate = () => {
        texture.onUpdate = null;
        texture.image = null;
        bitmap.close();
      };
      texture.needsUpdate = true;
      onLoad();
    },
    undefined,
    (error) => console.error(`Globe texture ${url} could not be loaded:`, error),
  );
  return texture;
}

export const webGlPlatform: GlobePlatform = {
  createRenderer: (canvas) =>
    new WebGLRenderer({ canvas, antialias: true, alpha: true, powerPreference: 'high-performance' }),
  loadTexture: loadUploadOnceTexture,
};
