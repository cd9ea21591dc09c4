// A small blur (render kind 99; full-target quad, the picture as tex0): the
// mean of four samples taken UVOffset away diagonally, read with linear
// filtering, so an offset of three quarters of a texel mixes each texel
// with its eight neighbours. Drawn opaque into another target.

vertex QuadVS
#include "shared.fxh"
#include "edgequad.fxh"
endvertex

fragment BlurFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  vec2 o = UVOffset;
  vec4 sum = texture(tex0, uv + vec2(-o.x, -o.y)) + texture(tex0, uv + vec2(o.x, -o.y)) +
             texture(tex0, uv + vec2(-o.x, o.y)) + texture(tex0, uv + vec2(o.x, o.y));
  outColor = vec4(sum.rgb * 0.25, 1.0);
}
endfragment

technique Main
  pass P0
    VertexShader = QuadVS
    FragmentShader = BlurFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
    Sampler0.MinFilter = Linear
    Sampler0.MagFilter = Linear
    Sampler0.MipFilter = None
  endpass
endtechnique
