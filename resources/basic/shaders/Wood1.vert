#version 120
// Wood without noise: rings round the model's z axis, their spacing
// wavered by a few sines.
uniform vec3 LightPosition;
uniform float Scale;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec3 ecPosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    LightIntensity = 0.3 + 0.7 * max(dot(normalize(LightPosition - ecPosition), normal), 0.0);
    MCposition = vec3(gl_Vertex) * Scale;
    gl_Position = ftransform();
}
