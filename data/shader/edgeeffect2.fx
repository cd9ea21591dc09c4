// The edge effect's first layer laid into the combined target (render kind
// 130; full-target quad, the layer as tex0). The combined target starts mid
// grey, the neutral value of the final overlay; the layer multiplies it, so
// white leaves it as it is and the layer's darker bands darken it.

vertex QuadVS
#include "shared.fxh"
#include "edgequad.fxh"
endvertex

fragment DarkenFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  outColor = vec4(texture(tex0, uv).rgb, 1.0);
}
endfragment

technique Main
  pass P0
    VertexShader = QuadVS
    FragmentShader = DarkenFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = DestColor
    DestBlend = Zero
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
    Sampler0.MinFilter = Point
    Sampler0.MagFilter = Point
    Sampler0.MipFilter = None
  endpass
endtechnique
