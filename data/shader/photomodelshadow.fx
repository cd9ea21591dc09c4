// The cast shadow of a 3-D model over a photograph (render kind 80; mesh
// vertices): DiffuseColor (black at the shadow's opacity) where the mesh's
// own texture is opaque enough; texels with alpha below 128 cut it. It
// writes depth, so that with the caller's "less" comparison overlapping
// parts darken the photograph once.

vertex ShadowVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment ShadowFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  AlphaTest(texture(tex0, uv).a);
  outColor = vec4(DiffuseColor.rgb, clamp(DiffuseColor.a, 0.0, 1.0));
}
endfragment

technique Main
  pass P0
    VertexShader = ShadowVS
    FragmentShader = ShadowFS
    ZEnable = True
    ZWriteEnable = True
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
