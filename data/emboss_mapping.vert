#version 110
// Emboss bump mapping, vertex stage: works out here everything that is the
// same all over a face, or over the whole cube, so that per pixel only what
// really varies is left. It works in object space: the light's and the
// viewer's directions are turned back into the cube's frame, which takes
// fewer operations than turning the normal and the tangent into eye space,
// and every operation here is code the driver compiles before the first
// frame.
//
// gl_MultiTexCoord1 carries the face tangent (the object-space direction in
// which s grows) in xyz and the handedness in w: the direction in which t
// grows is w * (n x tangent), which flips on mirrored faces.
//
// The light is directional and every face flat, and the highlight is taken
// with the viewer at infinity (OpenGL's own default: the half-way vector lies
// between the light and +z), so the shifted texture coordinate, n.l and the
// highlight are all one value per face. On the software rasteriser every
// varying component costs per pixel, and a uniform read in the fragment
// stage costs far more, so the fragment stage gets only 14 components and
// reads no uniform but its samplers. Eight of them travel in the two
// built-in colours, which carry what OpenGL's own lighting puts there: the
// primary colour (ambient light times vertex colour, and n.l in alpha, which
// the colour's clamp to [0, 1] leaves at 0 on a face turned from the light)
// and the secondary colour, the highlight added after texturing. Every value
// they carry lies in [0, 1]. Of the arrangements tried, this one gave the
// rasteriser's cheapest code; others of the same 14 components cost up to
// 5 % more per frame.

varying vec4 texCoords;       // xy: the corner's; zw: shifted towards the light
varying vec3 diffuseColour;   // diffuse light times material times vertex colour

// The step towards the light, in texture units: about 1.5 texels of the
// 256 x 256 bump map at grazing light, shrinking as the light comes overhead.
const float embossShift = 1.5 / 256.0;

void main()
{
    // The modelview matrix only rotates, so the normal matrix is a rotation
    // and its transpose (vector times matrix) turns eye space back into
    // object space; the normal and the tangent arrive as unit vectors. The
    // viewer at infinity lies along eye-space +z.
    vec3 n = gl_Normal;
    vec3 s = gl_MultiTexCoord1.xyz;
    vec3 toLight = normalize(gl_LightSource[0].position.xyz) * gl_NormalMatrix;  // directional light
    vec3 toViewer = vec3(gl_NormalMatrix[0].z, gl_NormalMatrix[1].z, gl_NormalMatrix[2].z);
    float nl = dot(toLight, n);
    // The light's components along the directions in which s and t grow.
    vec2 lightAlongFace = vec2(dot(toLight, s), gl_MultiTexCoord1.w * dot(toLight, cross(n, s)));

    texCoords = vec4(gl_MultiTexCoord0.st, gl_MultiTexCoord0.st + lightAlongFace * embossShift);
    gl_FrontColor = vec4((gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb) * gl_Color.rgb, nl);
    diffuseColour = gl_FrontLightProduct[0].diffuse.rgb * gl_Color.rgb;

    // pow(c, shininess) for c = n.h, as e^(shininess * ln c) with ln c taken
    // as d - d * d / 2 for d = c - 1, and e^x as (1 + x / 256)^256 by eight
    // squarings: within a quarter of a level in 255 at shininess 50 (under 1
    // at 10, 3 at 5), and no log2 or exp2, whose polynomials cost the driver
    // compile time at start-up. A base below 0 means a highlight far below
    // one level: 0.
    // gl_LightSource[0].halfVector holds the same vector, but every uniform
    // read costs the driver more to compile than the normalize.
    float d = dot(n, normalize(toLight + toViewer)) - 1.0;
    float highlight = max(1.0 + gl_FrontMaterial.shininess * (d - 0.5 * d * d) / 256.0, 0.0);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    gl_FrontSecondaryColor = vec4(nl > 0.0 ? gl_FrontLightProduct[0].specular.rgb * highlight : vec3(0.0), 0.0);
    gl_Position = ftransform();
}
