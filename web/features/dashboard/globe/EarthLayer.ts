import {
  ClampToEdgeWrapping,
  LinearFilter,
  LinearMipmapLinearFilter,
  Mesh,
  MeshStandardMaterial,
  NoColorSpace,
  type Object3D,
  SRGBColorSpace,
  SphereGeometry,
  type Texture,
  Vector2,
} from 'three';
import {
  COLOR_MAP_URL,
  EARTH_METALNESS,
  EARTH_RADIUS,
  EARTH_ROUGHNESS,
  EARTH_SEGMENTS,
  NORMAL_MAP_URL,
} from './globeSettings';

export type TextureSource = (url: string) => Texture;

function sampled(texture: Texture): Texture {
  texture.generateMipmaps = true;
  texture.minFilter = LinearMipmapLinearFilter;
  texture.magFilter = LinearFilter;
  texture.wrapS = ClampToEdgeWrapping;
  texture.wrapT = ClampToEdgeWrapping;
  return texture;
}

// The textured earth. A texture that fails to load leaves the earth
// untextured.
export class EarthLayer {
  private readonly geometry = new SphereGeometry(EARTH_RADIUS, EARTH_SEGMENTS, EARTH_SEGMENTS);
  private readonly material: MeshStandardMaterial;
  private readonly textures: Texture[];
  readonly mesh: Mesh;

  constructor(
    private readonly parent: Object3D,
    loadTexture: TextureSource,
  ) {
    const colorMap = sampled(loadTexture(COLOR_MAP_URL));
    colorMap.colorSpace = SRGBColorSpace;
    // A normal map holds vectors, not colours: sampled as linear data.
    const normalMap = sampled(loadTexture(NORMAL_MAP_URL));
    normalMap.colorSpace = NoColorSpace;
    this.textures = [colorMap, normalMap];
    this.material = new MeshStandardMaterial({
      map: colorMap,
      normalMap,
      normalScale: new Vector2(1, 1),
      roughness: EARTH_ROUGHNESS,
      metalness: EARTH_METALNESS,
    });
    this.mesh = new Mesh(this.geometry, this.material);
    this.mesh.name = 'earth';
    parent.add(this.mesh);
  }

  dispose(): void {
    this.parent.remove(this.mesh);
    for (const texture of this.textures) texture.dispose();
    this.material.dispose();
    this.geometry.dispose();
  }
}
