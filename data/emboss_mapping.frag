#version 110
// Emboss bump mapping, fragment stage. The height under the fragment minus
// the height a short step towards the light is the slope facing the light:
// positive on the side of a bump that faces it, negative on the far side,
// zero on flat ground. Added to n.l, it brightens or darkens the diffuse
// term; a flat bump map therefore shades exactly like a plain lit cube.
//
// The colour texture on unit 0 is lit by the ambient and the diffuse term,
// and the highlight is added on top; the vertex stage has already
// multiplied in the light's, the material's and the vertex colours. The
// alpha written is the texel's: the program's vertex colour is opaque.

uniform sampler2D tex0;
uniform sampler2D bumpMap;

varying vec3 ambientColour;
varying float nl;
varying vec3 highlightColour;
varying vec4 texCoords;
varying vec3 diffuseColour;

// The relief's strength: height differences count twice where the light
// comes in steeply enough, and fade out as it grazes the face, between n.l
// of reliefFadesBelow and 0, where the light no longer reaches the face.
const float reliefGain = 2.0;
const float reliefFadesBelow = 0.25;

void main()
{
    float height = texture2D(bumpMap, texCoords.xy).r;
    float heightTowardsLight = texture2D(bumpMap, texCoords.zw).r;
    float gain = reliefGain * clamp(nl / reliefFadesBelow, 0.0, 1.0);
    float diffuse = clamp(nl + (height - heightTowardsLight) * gain, 0.0, 1.0);
    vec4 texel = texture2D(tex0, texCoords.xy);
    gl_FragColor = vec4(texel.rgb * (ambientColour + diffuseColour * diffuse) + highlightColour, texel.a);
}
