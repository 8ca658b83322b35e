#version 120
// Fire: bands of two flame colours wrapped round the knot, torn by noise;
// the offset moves the pattern with each bead.
uniform vec3 LightPosition;
uniform float Scale;
uniform vec3 Offset;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec3 ecPosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    LightIntensity = 0.3 + 0.7 * max(dot(normalize(LightPosition - ecPosition), normal), 0.0);
    MCposition = vec3(gl_Vertex) * Scale + Offset;
    gl_Position = ftransform();
}
