#version 120
// Inferno: glowing flame colours that drift through the knot as the offset
// is animated; no lighting, the fire lights itself.
uniform float Scale;
varying vec3 MCposition;

void main()
{
    MCposition = vec3(gl_Vertex) * Scale;
    gl_Position = ftransform();
}
