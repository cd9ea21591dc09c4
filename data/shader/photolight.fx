// The glows of landscape lights over a photograph (render kind 78;
// position, colour, texture coordinates): the glow picture (black where
// nothing shines), clamped at its edges, times the vertex colour times
// DiffuseColor (the light's colour scaled by its wattage), added to what
// is drawn, so that a light brightens the photograph under it and never
// darkens it. The glow lies over everything drawn before it: depth is
// neither tested nor written.

vertex PhotoLightVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = inTexCoord0;
  color = min(inColor0 * DiffuseColor, vec4(1.0));
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment PhotoLightFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  outColor = texture(tex0, uv) * color;
}
endfragment

technique Main
  pass P0
    VertexShader = PhotoLightVS
    FragmentShader = PhotoLightFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = One
    DestBlend = One
    AlphaTestEnable = False
    CullMode = None
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
