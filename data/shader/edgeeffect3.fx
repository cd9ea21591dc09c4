// The edge effect's second layer laid into the combined target (render kind
// 131; full-target quad, the layer as tex0). Where the layer is darker than
// white it lightens the combined target: half of the layer's darkness is
// added, so a black band turns the mid grey white, which the final overlay
// reads as twice the ground's brightness.

vertex QuadVS
#include "shared.fxh"
#include "edgequad.fxh"
endvertex

fragment LightenFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  outColor = vec4((vec3(1.0) - texture(tex0, uv).rgb) * 0.5, 0.0);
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
    Sampler0.MinFilter = Point
    Sampler0.MagFilter = Point
    Sampler0.MipFilter = None
  endpass
endtechnique
