#version 120
// A lattice: the surface is cut away except for a grid of bars fixed to the
// model, lit per vertex.
uniform vec3 LightPosition;
uniform vec3 LightColor;
uniform vec3 EyePosition;
uniform vec3 Specular;
uniform vec3 Ambient;
uniform float Kd;
varying vec3 DiffuseColor;
varying vec3 SpecularColor;
varying vec2 GridPosition;

void main()
{
    vec3 ecPosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 toLight = normalize(LightPosition - ecPosition);
    vec3 toEye = normalize(EyePosition - ecPosition);
    vec3 reflected = normalize(reflect(-toLight, normal));
    float diffuse = abs(dot(toLight, normal));
    float specular = pow(max(dot(reflected, toEye), 0.0), 16.0);
    DiffuseColor = LightColor * diffuse * Kd + Ambient;
    SpecularColor = Specular * specular;
    GridPosition = vec2(gl_Vertex.x + gl_Vertex.z, gl_Vertex.y);
    gl_Position = ftransform();
}
