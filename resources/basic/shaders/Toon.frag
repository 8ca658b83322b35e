#version 120
uniform float Edge;
uniform float Phong;
uniform vec3 DiffuseColor;
uniform vec3 PhongColor;
varying vec3 Normal;

void main()
{
    float facing = dot(normalize(Normal), vec3(0.0, 0.0, 1.0));
    vec3 colour = 0.4 * DiffuseColor;  // the shadow band towards the outline
    if (facing >= Phong)
        colour = PhongColor;
    else if (facing >= Edge)
        colour = DiffuseColor;
    gl_FragColor = vec4(colour, 1.0);
}
