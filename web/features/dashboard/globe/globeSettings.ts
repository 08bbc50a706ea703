export const EARTH_RADIUS = 3;
export const LATITUDE_DIVISIONS = 90;
export const LONGITUDE_DIVISIONS = 90;
export const GRID_COLOR = 0xffffff;
export const MARKER_COLORS = { confirmed: 0x01d460, option: 0xf97316, interest: 0x3b82f6, other: 0xffffff } as const;
export const DOT_RADIUS = 0.008;

export const GRID_SHELL_FACTOR = 1.05;
export const MARKER_SHELL_FACTOR = 1.02;
// Where the markers sit: on the grid's shell, a little further out.
export const MARKER_RADIUS = EARTH_RADIUS * GRID_SHELL_FACTOR * MARKER_SHELL_FACTOR;
// Segments of each dot's sphere. A marker is at most about 5 px in radius on
// screen (a grid dot about 1 px), where an 8 x 6 sphere is as round as a
// finer one; 24 x 24 spheres made 11.6 million triangles a frame with 8,100
// grid dots and 2,000 markers, and the globe drew at about one frame a second
// with software WebGL.
export const DOT_WIDTH_SEGMENTS = 8;
export const DOT_HEIGHT_SEGMENTS = 6;
export const GRID_OPACITY = 0.2;
export const CONFIRMED_MARKER_SCALE = 5;
export const MARKER_SCALE = 4;

export const CAMERA_FOV_DEGREES = 75;
export const CAMERA_NEAR = 0.1;
export const CAMERA_FAR = 1000;
// Camera distances of the zoom presets, from the farthest; the first is
// where the camera starts.
export const ZOOM_PRESETS = [7, 5.5, 4] as const;
export const REFERENCE_DISTANCE = ZOOM_PRESETS[0];
// Share of the remaining way that the camera and the dot sizes move each frame.
export const EASING_PER_FRAME = 0.08;
// With reduced motion the glide and the dot sizes go to their goal in one frame.
export const REDUCED_MOTION_EASING = 1;
// How far one arrow key turns the globe.
export const KEY_TURN_RADIANS = Math.PI / 18;
export const CAMERA_SETTLE_DISTANCE = 0.01;
export const SCALE_SETTLE_DELTA = 0.001;

export const EARTH_SEGMENTS = 128;
export const EARTH_ROUGHNESS = 0.6;
export const EARTH_METALNESS = 0.2;
export const COLOR_MAP_URL = '/earth-dark-grey.jpg';
export const NORMAL_MAP_URL = '/earth-normal.jpg';
