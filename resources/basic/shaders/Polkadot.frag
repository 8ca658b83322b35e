#version 120
uniform vec3 Spacing;
uniform float DotSize;
uniform vec3 ModelColor;
uniform vec3 PolkaDotColor;
varying float LightIntensity;
varying vec3 MCposition;

void main()
{
    vec3 fromCentre = mod(MCposition, Spacing) - 0.5 * Spacing;
    float inDot = 1.0 - step(DotSize, length(fromCentre));
    vec3 colour = mix(ModelColor, PolkaDotColor, inDot);
    gl_FragColor = vec4(colour * (0.15 + LightIntensity), 1.0);
}
