#version 120
// Wood from noise: rings round the model's y axis, disturbed by the noise
// texture, with fine grain across them.
uniform vec3 LightPos;
uniform float Scale;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec3 ecPosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    LightIntensity = 0.3 + 0.7 * max(dot(normalize(LightPos - ecPosition), normal), 0.0);
    MCposition = vec3(gl_Vertex) * Scale;
    gl_Position = ftransform();
}
