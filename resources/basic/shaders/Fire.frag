#version 120
uniform sampler3D Noise;
uniform float NoiseScale;
uniform vec3 Color1;
uniform vec3 Color2;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec4 octaves = texture3D(Noise, MCposition * NoiseScale);
    float turbulence = abs(octaves.r - 0.25) + abs(octaves.g - 0.125) +
                       abs(octaves.b - 0.0625) + abs(octaves.a - 0.03125);
    float band = 0.5 + 0.5 * sin(MCposition.y * 6.0 + turbulence * 12.0);
    gl_FragColor = vec4(mix(Color1, Color2, band) * LightIntensity, 1.0);
}
