#version 120
// Polka dots: round dots of one colour on a ground of another, fixed to the
// model, with diffuse and specular light.
uniform vec3 LightPosition;
uniform float SpecularContribution;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec3 ecPosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 toLight = normalize(LightPosition - ecPosition);
    vec3 reflected = reflect(-toLight, normal);
    float diffuse = max(dot(toLight, normal), 0.0);
    float specular = 0.0;
    if (diffuse > 0.0)
        specular = pow(max(dot(reflected, normalize(-ecPosition)), 0.0), 16.0);
    LightIntensity = (1.0 - SpecularContribution) * diffuse + SpecularContribution * specular;
    MCposition = vec3(gl_Vertex);
    gl_Position = ftransform();
}
