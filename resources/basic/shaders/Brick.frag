#version 120
uniform vec3 BrickColor;
uniform vec3 MortarColor;
uniform vec2 BrickSize;
uniform vec2 BrickPct;
varying float LightIntensity;
varying vec2 MCposition;

void main()
{
    vec2 inBricks = MCposition / BrickSize;
    if (fract(0.5 * inBricks.y) >= 0.5)
        inBricks.x += 0.5;
    vec2 brick = step(fract(inBricks), BrickPct);
    vec3 colour = mix(MortarColor, BrickColor, brick.x * brick.y);
    gl_FragColor = vec4(colour * LightIntensity, 1.0);
}
