// The edge effect's layers (render kind 129; terrain vertices): the terrain
// and the regions' edge layers drawn into a layer target that starts white,
// in the diffuse colour, opaque. The ground tiles go in white so that they
// only lay down the depth the edge layers are tested against; an edge layer
// draws its band in a darker colour.

vertex LayerVS
#include "shared.fxh"
in vec3 inPosition;
void main() {
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment LayerFS
#include "shared.fxh"
out vec4 outColor;
void main() {
  outColor = vec4(min(DiffuseColor.rgb, vec3(1.0)), 1.0);
}
endfragment

technique Main
  pass P0
    VertexShader = LayerVS
    FragmentShader = LayerFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = False
  endpass
endtechnique
