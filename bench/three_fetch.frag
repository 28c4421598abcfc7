#version 110
// The three fetches of the viewer's fragment stage, combined as cheaply as
// they can be without any of them being optimised away.

uniform sampler2D tex0;
uniform sampler2D bumpMap;

varying vec4 texCoords;

void main()
{
    float slope = texture2D(bumpMap, texCoords.xy).r - texture2D(bumpMap, texCoords.zw).r;
    gl_FragColor = texture2D(tex0, texCoords.xy) * (0.5 + slope);
}
