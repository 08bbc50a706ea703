import { AmbientLight, DirectionalLight, type Light, type Object3D } from 'three';

// A blue-tinted ambient base with a cool key light and a faint rim from
// behind.
export class LightsLayer {
  private readonly lights: Light[];

  constructor(private readonly parent: Object3D) {
    const key = new DirectionalLight(0xc6e2ff, 0.8);
    key.position.set(5, 3, 5);
    const rim = new DirectionalLight(0xc6e2ff, 0.2);
    rim.position.set(-10, -5, -10);
    // Directional lights aim at their target, which stays at the origin.
    this.lights = [new AmbientLight(0x0000ff, 0.6), new AmbientLight(0xffffff, 0.8), key, rim];
    for (const light of this.lights) parent.add(light);
  }

  dispose(): void {
    for (const light of this.lights) {
      this.parent.remove(light);
      light.dispose();
    }
  }
}
