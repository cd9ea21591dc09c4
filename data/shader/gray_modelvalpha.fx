// The grey form of models faded per vertex (render kind 109; mesh vertices,
// drawn without their colour stream): the texture, clamped, x the
// directional light, turned grey. Texels with alpha below 9 are dropped;
// the rest blend by the diffuse alpha; depth tested, not written.

vertex ModelVS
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

fragment GreyFadeFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  // The picture's alpha only says where it is; the diffuse alpha blends it.
  vec4 c = texel * color;
  outColor = vec4(Grey(c.rgb), color.a);
}
endfragment

technique Main
  pass P0
    VertexShader = ModelVS
    FragmentShader = GreyFadeFS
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
