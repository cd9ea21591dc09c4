// Glass without reflection (render kind 14; mesh vertices): modelglass.fx
// without the environment, for the plan view. Lit as if facing the light and
// blended over what lies behind it.
// Colour = tex0 x full light x DiffuseColor; alpha = texel alpha x 0.75 x
// 0.75 (the cover, once in the colour and once in the blend); depth is
// tested, not written.

vertex GlassVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec3 color;
out vec3 worldPos;
out vec3 worldNormal;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = FullLight().rgb;
  worldPos = WorldPosition(inPosition);
  worldNormal = WorldNormal(inNormal);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GlassFS
#include "shared.fxh"
#include "modellight.fxh"
in vec2 uv;
in vec3 color;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  vec3 rgb = texel.rgb * color;
  outColor = vec4(rgb, texel.a * kGlassCover * kGlassCover);
}
endfragment

technique Main
  pass P0
    VertexShader = GlassVS
    FragmentShader = GlassFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
