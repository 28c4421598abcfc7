#version 110
// Emboss bump mapping, fragment stage. The height under the fragment minus
// the height a short step towards the light is the slope facing the light:
// positive on the side of a bump that faces it, negative on the far side,
// zero on flat ground. That difference brightens or darkens the diffuse
// term; a flat bump map therefore shades exactly like a plain lit cube.
//
// Colour: the texture on unit 0 modulated by the vertex colour, standing in
// for the material's ambient and diffuse colour as GL_COLOR_MATERIAL would;
// light 0 and the front material supply intensities and the highlight.

uniform sampler2D tex0;
uniform sampler2D bumpMap;

varying vec2 texCoord;
varying vec3 lightTangent;
varying vec3 halfTangent;

// The step towards the light, in texture units: about 1.5 texels of the
// 256 x 256 bump map at grazing light, shrinking as the light comes overhead.
const float embossShift = 1.5 / 256.0;
const float embossStrength = 2.0;

void main()
{
    vec3 toLight = normalize(lightTangent);
    vec3 halfway = normalize(halfTangent);

    float height = texture2D(bumpMap, texCoord).r;
    float heightTowardsLight = texture2D(bumpMap, texCoord + toLight.xy * embossShift).r;
    // Relief only shows where the light reaches the face at all.
    float facing = clamp(toLight.z * 4.0, 0.0, 1.0);
    float emboss = (height - heightTowardsLight) * embossStrength * facing;
    float diffuse = clamp(max(toLight.z, 0.0) + emboss, 0.0, 1.0);

    vec4 base = texture2D(tex0, texCoord) * gl_Color;
    vec3 ambient = (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb) * base.rgb;
    vec3 diffuseLight = gl_LightSource[0].diffuse.rgb * gl_FrontMaterial.diffuse.rgb * diffuse * base.rgb;
    float highlight = toLight.z > 0.0
        ? pow(max(halfway.z, 0.0), gl_FrontMaterial.shininess) : 0.0;
    vec3 specular = gl_LightSource[0].specular.rgb * gl_FrontMaterial.specular.rgb * highlight;

    gl_FragColor = vec4(ambient + diffuseLight + specular, base.a);
}
