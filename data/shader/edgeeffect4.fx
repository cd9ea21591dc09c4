// The edge effect laid over the frame (render kind 132; full-target quad,
// the combined and blurred target as tex0). The target's mid grey (128)
// leaves the frame exactly as it was; above it the frame is brightened up
// to twice its value (white), below it darkened down to black. Each pass
// blends one direction and adds nothing where the target holds the grey,
// so untouched pixels keep their colour to the last bit; alpha stays.
//   P0 darkens:   frame - frame x (128 - t) / 128.
//   P1 brightens: frame + frame x (t - 128) / 127 (last, so that the blend
//      operation left behind is the usual addition).

vertex QuadVS
#include "shared.fxh"
#include "edgequad.fxh"
endvertex

fragment BrightenFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  vec3 t = floor(texture(tex0, uv).rgb * 255.0 + 0.5);
  outColor = vec4(max(t - 128.0, vec3(0.0)) / 127.0, 0.0);
}
endfragment

fragment DarkenFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  vec3 t = floor(texture(tex0, uv).rgb * 255.0 + 0.5);
  outColor = vec4(max(128.0 - t, vec3(0.0)) / 128.0, 0.0);
}
endfragment

technique Main
  pass P0
    VertexShader = QuadVS
    FragmentShader = DarkenFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = RevSubtract
    SrcBlend = DestColor
    DestBlend = One
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
    Sampler0.MinFilter = Linear
    Sampler0.MagFilter = Linear
    Sampler0.MipFilter = None
  endpass
  pass P1
    VertexShader = QuadVS
    FragmentShader = BrightenFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = DestColor
    DestBlend = One
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
    Sampler0.MinFilter = Linear
    Sampler0.MagFilter = Linear
    Sampler0.MipFilter = None
  endpass
endtechnique
