// The cube: its constant mesh, the per-face tangent frame, and its drawing.
#pragma once

// Corner k of face f is row 4f + k; the cube is centred on the origin,
// half-size 2.
extern const float box_vertex[24][3];
extern const float box_texcoord[24][2];
// Outward unit normal of face f.
extern const float box_normal[6][3];

// Normalise in place; a zero-length (or NaN-length) vector is left as it is.
void vecNormalize3(float* vec);
void vecNormalize2(float* vec);

// Face tangent of the triangle pos1, pos2, pos3 (pos1 is where both edges
// start) with texture coordinates texCoord1..3: tangent[0..2] is the unit
// direction in which s grows, tangent[3] the handedness, -1 or +1.
void CalcTangentVector(const float* pos1, const float* pos2, const float* pos3, const float* texCoord1,
                       const float* texCoord2, const float* texCoord3, const float* normal, float* tangent);

// Sends the whole cube as one GL_QUADS batch: per face its normal, per
// corner the texture coordinate on unit 0, the face tangent on unit 1 and
// the position. Changes no matrix, binding, enable or active unit.
void rysujSzescian();
