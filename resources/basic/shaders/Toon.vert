#version 120
// Cartoon shading: three flat tones, lit from the eye.
varying vec3 Normal;

void main()
{
    Normal = gl_NormalMatrix * gl_Normal;
    gl_Position = ftransform();
}
