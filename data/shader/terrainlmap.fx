// The terrain lit by its lightmap (render kind 39; terrain vertices:
// position and the packed normal in the four bytes of the first
// texture-coordinate set). The passes are those of terrain.fx; the light
// comes from the lightmap tex1 on WorldToLMapUV instead of the terrain
// light: the ground ring around the lot maps every vertex onto the first
// texel of its own small lightmap.
//   P0 the ground (terrain.fxh) x lightmap x DiffuseColor; depth written.
//   P1 a region painted on the ground: tex0 on WorldToUV, blended by the
//      region's mask tex2 on WorldToMaskUV.
//   P2 a region with its own alpha: tex0 clamped on WorldToUV, texels with
//      alpha below 9 dropped, blended by the texel alpha.
//   P3, P4 P1 and P2 in grey (regions on a disabled layer).
//   P5 the horizon band: position and colour vertices.
//   P6, P8 as P1; P7, P9 as P3.

vertex GroundVS
#include "shared.fxh"
#include "terrain.fxh"
in vec3 inPosition;
out vec2 uv;
out vec3 detail;
out vec3 shade;
out vec2 lightUv;
void main() {
  uv = ProjectUV(WorldToDetailUV, inPosition);
  vec4 clip = TransformPosition(inPosition);
  detail = GroundDetail(inPosition, clip);
  shade = GroundShade(inPosition, clip);
  lightUv = ProjectUV(WorldToLMapUV, inPosition);
  gl_Position = ClipEpilogue(clip);
}
endvertex

vertex RegionVS
#include "shared.fxh"
in vec3 inPosition;
out vec2 uv;
out vec2 maskUv;
out vec2 lightUv;
void main() {
  uv = ProjectUV(WorldToUV, inPosition);
  maskUv = ProjectUV(WorldToMaskUV, inPosition);
  lightUv = ProjectUV(WorldToLMapUV, inPosition);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

vertex HorizonVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inTexCoord0;  // the colour's bytes: blue, green, red, alpha
out vec4 color;
void main() {
  color = inTexCoord0.zyxw / 255.0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GroundFS
#include "shared.fxh"
#include "terrain.fxh"
in vec2 uv;
in vec3 detail;
in vec3 shade;
in vec2 lightUv;
out vec4 outColor;
void main() {
  vec3 light = texture(tex1, lightUv).rgb;
  vec3 lit = GroundColour(uv, detail, shade) * light * DiffuseColor.rgb;
  outColor = vec4(min(lit, vec3(1.0)), 1.0);
}
endfragment

fragment RegionMaskFS
#include "shared.fxh"
in vec2 uv;
in vec2 maskUv;
in vec2 lightUv;
out vec4 outColor;
void main() {
  float mask = RegionMask(tex2, maskUv);
  if (mask <= 0.0) discard;
  vec3 light = texture(tex1, lightUv).rgb * DiffuseColor.rgb;
  outColor = vec4(min(texture(tex0, uv).rgb * light, vec3(1.0)), mask * DiffuseColor.a);
}
endfragment

fragment RegionMaskGreyFS
#include "shared.fxh"
in vec2 uv;
in vec2 maskUv;
in vec2 lightUv;
out vec4 outColor;
void main() {
  float mask = RegionMask(tex2, maskUv);
  if (mask <= 0.0) discard;
  vec3 light = texture(tex1, lightUv).rgb * DiffuseColor.rgb;
  outColor = vec4(Grey(min(texture(tex0, uv).rgb * light, vec3(1.0))), mask * DiffuseColor.a);
}
endfragment

fragment RegionAlphaFS
#include "shared.fxh"
in vec2 uv;
in vec2 maskUv;
in vec2 lightUv;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 light = texture(tex1, lightUv).rgb * DiffuseColor.rgb;
  outColor = vec4(min(texel.rgb * light, vec3(1.0)), texel.a * DiffuseColor.a);
}
endfragment

fragment RegionAlphaGreyFS
#include "shared.fxh"
in vec2 uv;
in vec2 maskUv;
in vec2 lightUv;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 light = texture(tex1, lightUv).rgb * DiffuseColor.rgb;
  outColor = vec4(Grey(min(texel.rgb * light, vec3(1.0))), texel.a * DiffuseColor.a);
}
endfragment

fragment HorizonFS
#include "shared.fxh"
in vec4 color;
out vec4 outColor;
void main() {
  outColor = color;
}
endfragment

technique Main
  pass P0
    VertexShader = GroundVS
    FragmentShader = GroundFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler2.AddressU = Wrap
    Sampler2.AddressV = Wrap
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler1.AddressU = Clamp
    Sampler1.AddressV = Clamp
  endpass
  pass P1
    VertexShader = RegionVS
    FragmentShader = RegionMaskFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
  pass P2
    VertexShader = RegionVS
    FragmentShader = RegionAlphaFS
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
  pass P3
    VertexShader = RegionVS
    FragmentShader = RegionMaskGreyFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
  pass P4
    VertexShader = RegionVS
    FragmentShader = RegionAlphaGreyFS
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
  pass P5
    VertexShader = HorizonVS
    FragmentShader = HorizonFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
  endpass
  pass P6
    VertexShader = RegionVS
    FragmentShader = RegionMaskFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
  pass P7
    VertexShader = RegionVS
    FragmentShader = RegionMaskGreyFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
  pass P8
    VertexShader = RegionVS
    FragmentShader = RegionMaskFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
  pass P9
    VertexShader = RegionVS
    FragmentShader = RegionMaskGreyFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler2.AddressU = Clamp
    Sampler2.AddressV = Clamp
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
