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
// vertex stage hands all of these over premultiplied.

uniform sampler2D tex0;
uniform sampler2D bumpMap;

varying vec4 texCoords;
varying vec3 lightTerms;
varying vec3 halfTangent;
varying vec4 ambientColour;
varying vec3 diffuseColour;
varying vec3 specularColour;

void main()
{
    float height = texture2D(bumpMap, texCoords.xy).r;
    float heightTowardsLight = texture2D(bumpMap, texCoords.zw).r;
    float diffuse = clamp(lightTerms.x + (height - heightTowardsLight) * lightTerms.y, 0.0, 1.0);
    vec4 texel = texture2D(tex0, texCoords.xy);

    // pow(c, shininess), c the cosine to the half-way vector, as
    // exp2(shininess * log2(e) * ln c) with ln c taken as d - d * d / 2 for
    // d = c - 1: within 0.05 of a level in 255 at shininess 50 (about 1 level
    // at 10, 3 at 5), and without the log2 that makes pow costly. Below
    // c = 0 the exponent is so negative that the highlight is 0.
    float d = normalize(halfTangent).z - 1.0;
    float highlight = exp2(lightTerms.z * (d - 0.5 * d * d));

    gl_FragColor = vec4(texel.rgb * (ambientColour.rgb + diffuseColour * diffuse) + specularColour * highlight,
                        texel.a * ambientColour.a);
}
