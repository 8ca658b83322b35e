#version 120
// Orbs: each bead glows in the colour the program hands over before it is
// drawn, lit from the eye.
varying vec3 Normal;
varying vec3 EyeDir;

void main()
{
    Normal = gl_NormalMatrix * gl_Normal;
    EyeDir = -vec3(gl_ModelViewMatrix * gl_Vertex);
    gl_Position = ftransform();
}
