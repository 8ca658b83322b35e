#version 120
uniform float GrainSizeRecip;
uniform vec3 DarkColor;
uniform vec3 spread;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec3 p = MCposition;
    float wobble = spread.x * sin(3.1 * p.z + 1.3 * p.x) + spread.y * sin(7.3 * p.y) +
                   spread.z * sin(11.0 * p.x);
    float ring = fract((length(p.xy) + wobble) * 6.0 * GrainSizeRecip);
    ring = smoothstep(0.0, 0.3, ring) * (1.0 - smoothstep(0.7, 1.0, ring));
    vec3 light = min(DarkColor * 1.8 + vec3(0.1), 1.0);
    gl_FragColor = vec4(mix(DarkColor, light, ring) * LightIntensity, 1.0);
}
