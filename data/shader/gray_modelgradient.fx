// The grey form of gradient plan appearances (render kind 107; mesh
// vertices): model_gradient.fx's gradient, laid once over the object
// through WorldToUV and clamped, turned grey, blended by texel alpha x
// diffuse alpha; depth tested, not written.

vertex GradientVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
out vec2 uv;
out vec4 color;
void main() {
  uv = ProjectUV(WorldToUV, inPosition);
  color = DirectionalLight(ViewNormal(inNormal), LightDirNeg.xyz);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GreyGradientFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  outColor = vec4(Grey(texel.rgb), texel.a * color.a);
}
endfragment

technique Main
  pass P0
    VertexShader = GradientVS
    FragmentShader = GreyGradientFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
