// The edge effect's second layer (raised regions) laid into the combined
// target (render kind 131; full-target quad, the layer as tex0). Along the
// outer side of every raised region's outline the combined target is raised
// above its mid grey, by up to RaisedLight at the outline and less further
// out, which the final overlay reads as the ground brightened by that much;
// the region itself and the ground beyond the band keep their colour.

vertex QuadVS
#include "shared.fxh"
#include "edgequad.fxh"
endvertex

fragment LightenFS
#include "shared.fxh"
#include "edgeband.fxh"
in vec2 uv;
out vec4 outColor;
const float RaisedLight = 0.5;
void main() {
  // The final overlay brightens by the target's rise above the grey over
  // 127/255, so half of the brightening is what goes in.
  outColor = vec4(vec3(RaisedLight * RaisedBand(uv) * 0.5), 0.0);
}
endfragment

technique Main
  pass P0
    VertexShader = QuadVS
    FragmentShader = LightenFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = One
    DestBlend = One
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
    Sampler0.MinFilter = Linear
    Sampler0.MagFilter = Linear
    Sampler0.MipFilter = None
  endpass
endtechnique
