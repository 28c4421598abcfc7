#version 110
// Emboss bump mapping, vertex stage.
//
// Emboss mapping shows relief without a normal per pixel: the fragment stage
// reads the bump map's height twice, under the fragment and a short step
// towards the light, and the difference says how the surface slopes to face
// the light. Here the vertex stage finds which way that step goes on each
// face, and works out the lighting that the relief then brightens or darkens.
//
// The step follows the light's direction as seen in the face: its components
// along the directions in which the texture's s and t grow. s grows along
// the face's tangent, which the program computes on the CPU and passes in
// gl_MultiTexCoord1.xyz. t grows along w * (n x tangent), where w, in
// gl_MultiTexCoord1.w, is the face's handedness: it is -1 where the texture
// lies mirrored on the face, and without it the relief there would be lit
// from the wrong side.
//
// The faces are flat and the light is directional, so all of this is
// constant over a face: the step, n.l, and the highlight, which is taken
// with the viewer at infinity (OpenGL's own default; the half-way vector
// then lies between the light and eye-space +z everywhere). With this light
// and material the highlight stays far below one level on every face (n.h
// is at most about 0.74 over a turn, and 0.74 to the power 50 is about
// 3e-7); it is here so that the pair follows the light and material it is
// given.
//
// The work is done in the cube's own (object) space: the light's and the
// viewer's directions are turned back into it by the transposed normal
// matrix (vector times matrix), rather than the normal and the tangent
// forward into eye space. That holds only while the modelview matrix only
// rotates: after a glScalef, turn n and the tangent into eye space with
// gl_NormalMatrix and normalize them instead.
//
// Why the pair is shaped this way for speed: bench/README.md.

varying vec3 ambientColour;    // ambient light times vertex colour
varying float nl;              // n.l, the cosine of the light's angle to the face
varying vec3 highlightColour;  // the specular highlight, added after texturing
varying vec4 texCoords;        // xy: the corner's; zw: shifted a step towards the light
varying vec3 diffuseColour;    // diffuse light times material's diffuse times vertex colour

// The step towards the light, in texture units: 1.5 texels of the 256 x 256
// bump map when the light grazes the face, shrinking as it comes overhead.
const float embossShift = 1.5 / 256.0;

void main()
{
    vec3 n = gl_Normal;
    vec3 s = gl_MultiTexCoord1.xyz;
    vec3 t = gl_MultiTexCoord1.w * cross(n, s);
    // The light's position is stored in eye space; for a directional light
    // it is the direction towards the light. The viewer at infinity lies
    // along eye-space +z. Vector times matrix multiplies by the transpose,
    // which undoes a rotation.
    vec3 toLight = normalize(gl_LightSource[0].position.xyz) * gl_NormalMatrix;
    vec3 toViewer = vec3(0.0, 0.0, 1.0) * gl_NormalMatrix;
    vec3 halfway = normalize(toLight + toViewer);

    vec2 lightAlongFace = vec2(dot(toLight, s), dot(toLight, t));
    texCoords = vec4(gl_MultiTexCoord0.st, gl_MultiTexCoord0.st + lightAlongFace * embossShift);
    nl = dot(n, toLight);

    // The vertex colour stands in for the material's ambient colour, and
    // tints the material's diffuse colour.
    ambientColour = (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb) * gl_Color.rgb;
    diffuseColour = gl_FrontLightProduct[0].diffuse.rgb * gl_Color.rgb;
    // Blinn-Phong highlight; like OpenGL's own lighting, none on a face the
    // light does not reach.
    float highlight = pow(max(dot(n, halfway), 0.0), gl_FrontMaterial.shininess);
    highlightColour = nl > 0.0 ? gl_FrontLightProduct[0].specular.rgb * highlight : vec3(0.0);
    gl_Position = ftransform();
}
