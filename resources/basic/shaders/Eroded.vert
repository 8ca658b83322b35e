#version 120
// Eroded: the surface is eaten away where the noise is low; the offset
// moves the holes as it is animated.
uniform vec3 LightPosition;
uniform float Scale;
uniform vec3 Offset;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec3 ecPosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    LightIntensity = 0.25 + 0.75 * abs(dot(normalize(LightPosition - ecPosition), normal));
    MCposition = vec3(gl_Vertex) * Scale + Offset;
    gl_Position = ftransform();
}
