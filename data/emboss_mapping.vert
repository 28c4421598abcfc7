#version 110
// Emboss bump mapping, vertex stage: builds the face's tangent frame in eye
// space and works out here everything that is the same all over a face, or
// over the whole cube, so that per pixel only what really varies is left.
//
// gl_MultiTexCoord1 carries the face tangent (the object-space direction in
// which s grows) in xyz and the handedness in w: the direction in which t
// grows is w * (n x tangent), which flips on mirrored faces.
//
// The light is directional and every face flat, so the direction to the
// light in the face's (s, t, normal) frame is one constant per face: the
// shifted texture coordinate, the diffuse term and the relief gain are
// finished here. Uniform state read per fragment costs the software
// rasteriser more than an interpolated value, so the light and material
// colours come down premultiplied as varyings too.

varying vec4 texCoords;       // xy: the corner's; zw: shifted towards the light
varying vec3 lightTerms;      // x: n.l, y: relief gain, z: shininess times log2(e)
varying vec3 halfTangent;     // Blinn half-way vector, in (s, t, normal) space
varying vec4 ambientColour;   // rgb: ambient light times vertex colour; a: vertex alpha
varying vec3 diffuseColour;   // diffuse light times material times vertex colour
varying vec3 specularColour;  // specular light times material; black where the light does not reach

// The step towards the light, in texture units: about 1.5 texels of the
// 256 x 256 bump map at grazing light, shrinking as the light comes overhead.
const float embossShift = 1.5 / 256.0;
const float embossStrength = 2.0;
const float log2e = 1.442695;

void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    vec3 s = normalize(gl_NormalMatrix * gl_MultiTexCoord1.xyz);
    vec3 t = gl_MultiTexCoord1.w * cross(n, s);

    vec3 eyePosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);  // directional light
    vec3 toEye = normalize(-eyePosition);
    vec3 halfway = normalize(toLight + toEye);

    vec3 lightTangent = vec3(dot(toLight, s), dot(toLight, t), dot(toLight, n));
    halfTangent = vec3(dot(halfway, s), dot(halfway, t), dot(halfway, n));
    texCoords = vec4(gl_MultiTexCoord0.st, gl_MultiTexCoord0.st + lightTangent.xy * embossShift);
    // Relief only shows where the light reaches the face at all.
    lightTerms = vec3(max(lightTangent.z, 0.0),
                      embossStrength * clamp(lightTangent.z * 4.0, 0.0, 1.0),
                      gl_FrontMaterial.shininess * log2e);

    ambientColour = vec4((gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb) * gl_Color.rgb, gl_Color.a);
    diffuseColour = gl_LightSource[0].diffuse.rgb * gl_FrontMaterial.diffuse.rgb * gl_Color.rgb;
    specularColour = lightTangent.z > 0.0
        ? gl_LightSource[0].specular.rgb * gl_FrontMaterial.specular.rgb : vec3(0.0);
    gl_Position = ftransform();
}
