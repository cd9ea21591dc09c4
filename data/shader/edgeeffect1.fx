// The edge effect's layers (render kind 129; terrain vertices): the terrain
// and the regions' edge layers drawn into a layer target that starts white,
// in the diffuse colour, opaque. The ground tiles go in white so that they
// only lay down the depth the edge layers are tested against; a region
// that asks for the layer's band draws its area black, any other white, so
// that the layer holds the outlines the combining effects lay the bands
// along (edgeband.fxh).
// Passes: P0 the tiles, whole; P1 a region's edge layer on a tile, only
// where the region's mask tex2 (on WorldToMaskUV) paints its ground; P2 a
// picture laid on the ground in its own alpha (an overlay): tex0 clamped on
// WorldToUV, texels with alpha below 9 dropped, the diffuse colour blended
// in by the texel's alpha times the diffuse alpha (the picture's opacity),
// so the picture covers the layers under it where it covers the ground.

vertex LayerVS
#include "shared.fxh"
in vec3 inPosition;
void main() {
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

vertex RegionLayerVS
#include "shared.fxh"
in vec3 inPosition;
out vec2 maskUv;
void main() {
  maskUv = ProjectUV(WorldToMaskUV, inPosition);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment RegionLayerFS
#include "shared.fxh"
in vec2 maskUv;
out vec4 outColor;
void main() {
  if (RegionMask(tex2, maskUv) <= 0.0) discard;
  outColor = vec4(min(DiffuseColor.rgb, vec3(1.0)), 1.0);
}
endfragment

vertex PictureLayerVS
#include "shared.fxh"
in vec3 inPosition;
out vec2 uv;
void main() {
  uv = ProjectUV(WorldToUV, inPosition);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment PictureLayerFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  float a = texture(tex0, uv).a;
  AlphaTest(a);
  outColor = vec4(min(DiffuseColor.rgb, vec3(1.0)), a * clamp(DiffuseColor.a, 0.0, 1.0));
}
endfragment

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
  pass P1
    VertexShader = RegionLayerVS
    FragmentShader = RegionLayerFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
  endpass
  pass P2
    VertexShader = PictureLayerVS
    FragmentShader = PictureLayerFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 9
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
