// A decal lying on a model's surface (render kind 20; mesh vertices): a
// joint line on a sidewalk, a stripe on a road. Its triangles are the
// surface's own, with texture coordinates that put the picture where the
// decal goes and run off it elsewhere: the picture is clamped, so that its
// transparent edge covers the rest, and drawn pulled towards the viewer so
// that it never loses the depth test to the surface it lies on. Blended by
// texel alpha x diffuse alpha; depth is tested, not written.

vertex DecalVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = DirectionalLight(ViewNormal(inNormal), LightDirNeg.xyz);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment DecalFS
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
    VertexShader = DecalVS
    FragmentShader = DecalFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    DepthBias = -0.00002
    SlopeScaleDepthBias = -1.0
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
