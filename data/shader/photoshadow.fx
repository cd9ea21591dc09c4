// The cast shadow of a flat photo object (render kind 79; position, colour,
// texture coordinates): DiffuseColor (black at the shadow's opacity) cut by
// the alpha of the object's own texture. It writes depth, so that with the
// caller's "less" comparison no spot of the shadow is darkened twice.

vertex ShadowVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = inTexCoord0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment ShadowFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  float alpha = texture(tex0, uv).a;
  AlphaTest(alpha);
  outColor = vec4(DiffuseColor.rgb, clamp(DiffuseColor.a, 0.0, 1.0) * alpha);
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
    AlphaFunc = Greater
    AlphaRef = 0
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
