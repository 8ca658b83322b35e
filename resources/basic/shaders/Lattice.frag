#version 120
uniform vec3 SurfaceColor;
uniform vec2 Scale;
uniform vec2 Threshold;
varying vec3 DiffuseColor;
varying vec3 SpecularColor;
varying vec2 GridPosition;

void main()
{
    vec2 cell = fract(GridPosition * Scale * 0.25);
    if (cell.x > Threshold.x && cell.y > Threshold.y)
        discard;
    gl_FragColor = vec4(min(SurfaceColor * DiffuseColor + SpecularColor, 1.0), 1.0);
}
