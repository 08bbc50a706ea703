import { type Camera, type Scene, type Texture, TextureLoader, WebGLRenderer } from 'three';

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
  createRenderer(): GlobeRenderer;
  // `onLoad` is called once the image is there to be drawn.
  loadTexture(url: string, onLoad: () => void): Texture;
}

export const webGlPlatform: GlobePlatform = {
  createRenderer: () => new WebGLRenderer({ antialias: true, alpha: true, powerPreference: 'high-performance' }),
  loadTexture: (url, onLoad) => new TextureLoader().load(url, () => onLoad()),
};
