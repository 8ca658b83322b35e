#version 120
uniform sampler3D sampler3d;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec4 octaves = texture3D(sampler3d, MCposition);
    float depth = octaves.r + octaves.g + octaves.b + octaves.a;
    if (depth < 0.42)
        discard;
    vec3 rust = mix(vec3(0.45, 0.2, 0.05), vec3(0.85, 0.65, 0.4), clamp((depth - 0.42) * 6.0, 0.0, 1.0));
    gl_FragColor = vec4(rust * LightIntensity, 1.0);
}
