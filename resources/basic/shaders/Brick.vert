#version 120
// Bricks: rows of bricks in mortar, laid in the model's xy plane, every
// other row shifted by half a brick.
uniform vec3 LightPosition;
varying float LightIntensity;
varying vec2 MCposition;

void main()
{
    vec3 ecPosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    LightIntensity = 0.25 + 0.75 * max(dot(normalize(LightPosition - ecPosition), normal), 0.0);
    MCposition = gl_Vertex.xy;
    gl_Position = ftransform();
}
