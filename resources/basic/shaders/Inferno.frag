#version 120
uniform sampler3D sampler3d;
uniform vec3 Offset;
uniform float Extent;
uniform vec3 FireColor1;
uniform vec3 FireColor2;
varying vec3 MCposition;

void main()
{
    vec4 octaves = texture3D(sampler3d, MCposition + Offset);
    float turbulence = abs(octaves.r - 0.25) + abs(octaves.g - 0.125) +
                       abs(octaves.b - 0.0625) + abs(octaves.a - 0.03125);
    float heat = clamp(turbulence * 4.0 / max(Extent, 0.001), 0.0, 1.0);
    gl_FragColor = vec4(mix(FireColor1, FireColor2, heat), 1.0);
}
