#version 110
// Emboss bump mapping, vertex stage: builds the face's tangent frame in eye
// space and hands the fragment stage the light and half-way vectors in that
// frame, so the relief can be lit per pixel without any matrix there.
//
// gl_MultiTexCoord1 carries the face tangent (the object-space direction in
// which s grows) in xyz and the handedness in w: the direction in which t
// grows is w * (n x tangent), which flips on mirrored faces.

varying vec2 texCoord;
varying vec3 lightTangent;   // towards light 0, in (s, t, normal) space
varying vec3 halfTangent;    // Blinn half-way vector, same space

void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    vec3 s = normalize(gl_NormalMatrix * gl_MultiTexCoord1.xyz);
    vec3 t = gl_MultiTexCoord1.w * cross(n, s);

    vec3 eyePosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);  // directional light
    vec3 toEye = normalize(-eyePosition);
    vec3 halfway = normalize(toLight + toEye);

    lightTangent = vec3(dot(toLight, s), dot(toLight, t), dot(toLight, n));
    halfTangent = vec3(dot(halfway, s), dot(halfway, t), dot(halfway, n));
    texCoord = gl_MultiTexCoord0.st;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
