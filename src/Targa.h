// TGA module: reads the one kind of TGA file the viewer ships with and
// uploads it into the texture object bound to GL_TEXTURE_2D.
//
// Accepted files: uncompressed true-colour (image type 2), 24 or 32 bits per
// pixel, no image ID, no colour map, zero origin, width and height above 0.
// The first 12 bytes must match that pattern exactly; the image descriptor
// byte (origin bits included) is ignored, and nothing after the pixel data is
// read. A file shorter than its header promises is rejected, never padded.
#pragma once

#include <GL/glew.h>

typedef struct {
    GLuint bpp;     // 24 or 32 in an accepted image
    GLuint width;   // 1 to 65535 in an accepted image
    GLuint height;  // 1 to 65535 in an accepted image
} TARGAINFO;

// Returns a malloc'ed buffer of width x height pixels, RGB or RGBA (the
// file's BGR(A) swapped in place), rows packed without padding in the file's
// row order; the caller frees it. Returns null when the file is missing, not
// a regular file, outside the accepted subset, shorter than its header says,
// or memory runs out. `info` is left untouched when the file cannot be opened
// or its first 18 bytes cannot be read or do not match the pattern; from then
// on it holds the header's bpp, width and height, rejected or not.
GLubyte* LoadTGAImage(const char* filename, TARGAINFO* info);

// Upload into the texture bound to GL_TEXTURE_2D on the active unit: repeat
// wrapping, linear filtering, GL_MODULATE on the unit. False (and no OpenGL
// call) when the image cannot be read.
bool LoadTGATexture(const char* filename);

// As LoadTGATexture, but builds the whole mipmap chain with trilinear-style
// minification and leaves the texture environment alone.
bool LoadTGAMipmap(const char* filename);
