// A gradient laid once over a model's plan shape (render kind 35; mesh
// vertices): the draped pieces of accents in the plan view. The gradient
// picture is projected by WorldToUV, which spans the object's bounds, and
// clamped, so that it is laid once and its ends never wrap into each other.
// The texture's own colour, blended by texel alpha x diffuse alpha; over
// what is drawn, without depth.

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

fragment GradientFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  outColor = vec4(texel.rgb, texel.a * color.a);
}
endfragment

technique Main
  pass P0
    VertexShader = GradientVS
    FragmentShader = GradientFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
