#version 120
uniform sampler3D Noise;
uniform vec3 LightWoodColor;
uniform vec3 DarkWoodColor;
uniform float RingFreq;
uniform vec3 NoiseScale;
uniform float Noisiness;
uniform float GrainThreshold;
uniform float LightGrains;
uniform float GrainScale;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec3 disturbance = vec3(texture3D(Noise, MCposition * NoiseScale)) * Noisiness;
    vec3 p = MCposition + disturbance;
    float rings = length(p.xz) * RingFreq + disturbance.x + disturbance.y + disturbance.z;
    float r = fract(rings) * 2.0;
    if (r > 1.0)
        r = 2.0 - r;
    vec3 colour = mix(LightWoodColor, DarkWoodColor, r);
    float grain = fract((MCposition.x + MCposition.z) * GrainScale + 0.5);
    float grainDepth = disturbance.z * grain * LightGrains;
    colour += (grain < GrainThreshold ? 1.0 : -1.0) * LightWoodColor * grainDepth;
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0) * LightIntensity, 1.0);
}
