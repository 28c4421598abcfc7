#version 110
// Emboss bump mapping, fragment stage. The height under the fragment minus
// the height a short step towards the light is the slope facing the light:
// positive on the side of a bump that faces it, negative on the far side,
// zero on flat ground. That difference brightens or darkens the diffuse
// term; a flat bump map therefore shades exactly like a plain lit cube.
//
// Colour: the texture on unit 0 modulated by the vertex colour, standing in
// for the material's ambient and diffuse colour as GL_COLOR_MATERIAL would;
// light 0 and the front material supply intensities and the highlight. The
// vertex stage hands all of these over premultiplied: gl_Color holds the
// ambient colour with n.l in alpha, gl_SecondaryColor the highlight. The
// alpha written is the texel's: the program's vertex colour is opaque.

uniform sampler2D tex0;
uniform sampler2D bumpMap;

varying vec4 texCoords;
varying vec3 diffuseColour;

void main()
{
    float height = texture2D(bumpMap, texCoords.xy).r;
    float heightTowardsLight = texture2D(bumpMap, texCoords.zw).r;
    // The relief gain, 2 where the light comes in steeply enough and fading
    // to 0 as it grazes: relief only shows where the light reaches the face.
    // One multiply and a clamp here are cheaper than one more varying.
    float nl = gl_Color.a;
    float reliefGain = clamp(8.0 * nl, 0.0, 2.0);
    float diffuse = clamp(nl + (height - heightTowardsLight) * reliefGain, 0.0, 1.0);
    vec4 texel = texture2D(tex0, texCoords.xy);
    gl_FragColor = vec4(texel.rgb * (gl_Color.rgb + diffuseColour * diffuse) + gl_SecondaryColor.rgb, texel.a);
}
