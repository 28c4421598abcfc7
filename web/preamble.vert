// What the page puts before a vertex stage (data/emboss_mapping.vert, or a
// student's) when it compiles it; the editor does not show it. The stage's
// first line, "#version 110", is left out: GLSL ES 1.00 allows no #version
// after this. GLSL ES 1.00 has none of the OpenGL 2.0 built-ins that the
// stage reads; the page passes the same values in under the names declared
// here, and the macros below give them back the built-ins' names, so the
// shading maths is the desktop's own.
precision highp float;

attribute vec4 vertexPosition;   // the corner; w = 1 when only xyz is sent
attribute vec3 vertexNormal;     // the face normal
attribute vec4 vertexTexCoord0;  // st: the corner's texture coordinate
attribute vec4 vertexTexCoord1;  // the face tangent and its handedness
attribute vec4 vertexColour;

uniform mat4 modelViewMatrix;
uniform mat4 projectionMatrix;
uniform mat3 normalMatrix;

// The members of OpenGL's light, light model, light product and material
// records that the stage reads.
struct LightSource { vec4 ambient; vec4 position; };
struct LightModel { vec4 ambient; };
struct LightProduct { vec4 diffuse; vec4 specular; };
struct Material { float shininess; };
uniform LightSource lightSource[1];
uniform LightModel lightModel;
uniform LightProduct frontLightProduct[1];
uniform Material frontMaterial;

#define gl_Vertex vertexPosition
#define gl_Normal vertexNormal
#define gl_MultiTexCoord0 vertexTexCoord0
#define gl_MultiTexCoord1 vertexTexCoord1
#define gl_Color vertexColour
#define gl_NormalMatrix normalMatrix
#define gl_LightSource lightSource
#define gl_LightModel lightModel
#define gl_FrontLightProduct frontLightProduct
#define gl_FrontMaterial frontMaterial
#define ftransform() (projectionMatrix * modelViewMatrix * vertexPosition)

// The stage's first line is line 1, so the driver's log counts lines as
// the student's file does.
#line 1
