#version 120
// Gooch shading: the tube's colour runs from cool where it faces away from
// the light to warm where it faces it, with a white highlight.
uniform vec3 LightPosition;
varying float NdotL;
varying vec3 ReflectVec;
varying vec3 ViewVec;

void main()
{
    vec3 ecPosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 toLight = normalize(LightPosition - ecPosition);
    NdotL = 0.5 * (dot(toLight, normal) + 1.0);
    ReflectVec = normalize(reflect(-toLight, normal));
    ViewVec = normalize(-ecPosition);
    gl_Position = ftransform();
}
