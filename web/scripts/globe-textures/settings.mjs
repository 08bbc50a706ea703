// Size and look of the globe's generated textures.
//
// 4096 x 2048: one texel is about 9.8 km at the equator, the resolution of the
// land data itself (10 km), so a larger map adds pixels but no coastline. In
// the 1700 x 900 window the globe's canvas is about 1100 x 620 px: the earth's
// circumference spans ~1,900 screen px at the default distance and ~3,000 px
// at the middle zoom preset, so 4096 texels are minified there (mipmapped) and
// only magnified, by under 2x, at the closest preset. Power-of-two sides keep
// mipmaps available on WebGL 1 as well, and each map costs ~43 MiB of texture
// memory with its mipmaps (an 8192 x 4096 map costs four times that, which
// software WebGL feels at every upload).
export const TEXTURE_WIDTH = 4096;
export const TEXTURE_HEIGHT = 2048;

// sRGB colours of the dark-grey colour map.
export const SEA_COLOUR = '#101115';
export const LAND_COLOUR = '#3d3f45';

// Height field for the normal map: the land mask blurred into soft coastal
// slopes, then read as a bump of this strength.
export const RELIEF_BLUR_SIGMA_PX = 3;
export const RELIEF_STRENGTH = 6;

// Baseline JPEG: the files come from the embedded asset table, not over a
// slow network, so a progressive scan would only make decoding slower.
export const COLOUR_JPEG = { quality: 88, progressive: false, chromaSubsampling: '4:2:0', mozjpeg: false };
// Normal vectors are stored across all three channels: no chroma subsampling.
export const NORMAL_JPEG = { quality: 92, progressive: false, chromaSubsampling: '4:4:4', mozjpeg: false };

export const OUTPUT_FILES = { colour: 'earth-dark-grey.jpg', normal: 'earth-normal.jpg' };
