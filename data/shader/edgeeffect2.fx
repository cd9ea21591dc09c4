// The edge effect's first layer (sunken regions) laid into the combined
// target (render kind 130; full-target quad, the layer as tex0). The
// combined target starts mid grey, the neutral value of the final overlay;
// it is multiplied down along the inner side of every sunken region's
// outline, by up to SunkenShade at the outline and less further in, so the
// ground there comes out darker and the middle of the region and all ground
// outside it keep their colour.

vertex QuadVS
#include "shared.fxh"
#include "edgequad.fxh"
endvertex

fragment DarkenFS
#include "shared.fxh"
#include "edgeband.fxh"
in vec2 uv;
out vec4 outColor;
const float SunkenShade = 0.5;
void main() {
  outColor = vec4(vec3(1.0 - SunkenShade * SunkenBand(uv)), 1.0);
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
    Sampler0.MinFilter = Linear
    Sampler0.MagFilter = Linear
    Sampler0.MipFilter = None
  endpass
endtechnique
