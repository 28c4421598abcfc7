#version 110
// The least a frame of this picture can cost: the viewer's shader pair cut
// down to its three texture fetches (the bump map under the fragment and a
// step away, the colour texture), with a fixed step along the face tangent.
// No lighting; bench/run.sh draws it with the viewer as "three-fetch".

varying vec4 texCoords;  // xy: the corner's; zw: a step along the tangent

void main()
{
    texCoords = vec4(gl_MultiTexCoord0.st, gl_MultiTexCoord0.st + gl_MultiTexCoord1.xy * (1.5 / 256.0));
    gl_Position = ftransform();
}
