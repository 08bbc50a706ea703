export interface Vector3Like {
  x: number;
  y: number;
  z: number;
}

// North pole on +y, longitude 0 on +x, eastern longitudes towards -z: the
// layout of an equirectangular texture on a standard sphere, whose centre
// column is longitude 0.
export function latLngToVector3(latitude: number, longitude: number, radius: number): Vector3Like {
  const phi = (latitude * Math.PI) / 180;
  const lambda = (-longitude * Math.PI) / 180;
  return {
    x: radius * Math.cos(phi) * Math.cos(lambda),
    y: radius * Math.sin(phi),
    z: radius * Math.cos(phi) * Math.sin(lambda),
  };
}
