#version 120
uniform vec3 OrbColour;
varying vec3 Normal;
varying vec3 EyeDir;

void main()
{
    vec3 n = normalize(Normal);
    float facing = max(dot(n, normalize(EyeDir)), 0.0);
    vec3 glow = OrbColour * (0.35 + 0.65 * facing);
    gl_FragColor = vec4(min(glow + 0.25 * pow(facing, 40.0), 1.0), 1.0);
}
