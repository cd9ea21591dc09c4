// A region's ground on the terrain lit by its lightmap, with the relief
// of its material's normal map and the sun's highlight (render kind 49;
// terrain vertices as terrainlmap.fx, kind 39). The terrain draws with it
// a shiny region material that has a normal map, in the passes of
// terrainlmap.fx; passes 1 and 3 (the ground through the region's mask)
// and 6 to 9 (its bands) take the lightmap tex1 on WorldToLMapUV per pixel
// (BakedLight) with the normal tilted by the normal map tex4, read where
// the material's picture is read, and add the highlight of strength
// PhongSpecular (bump.fxh). The other passes draw as in terrainlmap.fx.

vertex GroundVS
#include "shared.fxh"
#include "terrain.fxh"
in vec3 inPosition;
in vec4 inTexCoord0;  // packed normal
out vec2 uv;
out vec3 detail;
out vec3 shade;
out vec2 lightUv;
out vec3 viewNormal;
void main() {
  viewNormal = ViewNormal(UnpackTerrainNormal(inTexCoord0));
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
in vec4 inTexCoord0;  // packed normal
out vec2 uv;
out vec2 maskUv;
out vec2 detailUv;
out vec2 lightUv;
out vec3 viewNormal;
out vec3 viewPos;
void main() {
  uv = ProjectUV(WorldToUV, inPosition);
  maskUv = ProjectUV(WorldToMaskUV, inPosition);
  detailUv = ProjectUV(WorldToDetailUV, inPosition);
  lightUv = ProjectUV(WorldToLMapUV, inPosition);
  viewNormal = ViewNormal(UnpackTerrainNormal(inTexCoord0));
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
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
in vec3 viewNormal;
out vec4 outColor;
void main() {
  vec3 light = BakedLight(texture(tex1, lightUv), viewNormal, TLightDirNeg.xyz);
  vec3 lit = GroundColour(uv, detail, shade) * light * DiffuseColor.rgb;
  outColor = vec4(min(lit, vec3(1.0)), 1.0);
}
endfragment

fragment RegionMaskFS
#include "shared.fxh"
#include "terrain.fxh"
#include "bump.fxh"
in vec2 uv;
in vec2 maskUv;
in vec2 detailUv;
in vec2 lightUv;
in vec3 viewNormal;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec3 n = BumpNormal(tex4, uv, viewNormal, viewPos);
  float mask = RegionMask(tex2, maskUv);
  if (mask <= 0.0) discard;
  vec3 light = BakedLight(texture(tex1, lightUv), n, TLightDirNeg.xyz) * DiffuseColor.rgb;
  vec3 rgb = (texture(tex0, uv).rgb + RegionDetail(detailUv)) * light;
  rgb += SurfaceHighlight(n, viewPos, TLightDirNeg.xyz);
  outColor = vec4(min(rgb, vec3(1.0)), mask * min(DiffuseColor.a, 1.0));
}
endfragment

fragment RegionMaskGreyFS
#include "shared.fxh"
#include "terrain.fxh"
#include "bump.fxh"
in vec2 uv;
in vec2 maskUv;
in vec2 detailUv;
in vec2 lightUv;
in vec3 viewNormal;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec3 n = BumpNormal(tex4, uv, viewNormal, viewPos);
  float mask = RegionMask(tex2, maskUv);
  if (mask <= 0.0) discard;
  vec3 light = BakedLight(texture(tex1, lightUv), n, TLightDirNeg.xyz) * DiffuseColor.rgb;
  vec3 rgb = (texture(tex0, uv).rgb + RegionDetail(detailUv)) * light;
  rgb += SurfaceHighlight(n, viewPos, TLightDirNeg.xyz);
  outColor = vec4(Grey(min(rgb, vec3(1.0))), mask * min(DiffuseColor.a, 1.0));
}
endfragment

fragment RegionAlphaFS
#include "shared.fxh"
in vec2 uv;
in vec2 maskUv;
in vec2 lightUv;
in vec3 viewNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 light = BakedLight(texture(tex1, lightUv), viewNormal, TLightDirNeg.xyz) * DiffuseColor.rgb;
  outColor = vec4(min(texel.rgb * light, vec3(1.0)), texel.a * DiffuseColor.a);
}
endfragment

fragment RegionAlphaGreyFS
#include "shared.fxh"
in vec2 uv;
in vec2 maskUv;
in vec2 lightUv;
in vec3 viewNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 light = BakedLight(texture(tex1, lightUv), viewNormal, TLightDirNeg.xyz) * DiffuseColor.rgb;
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

vertex BandVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
out vec2 detailUv;
out vec2 lightUv;
out vec3 viewPos;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  detailUv = (BumpUV * vec4(inTexCoord0, 1.0, 0.0)).xy;
  lightUv = ProjectUV(WorldToLMapUV, inPosition);
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment BandFS
#include "shared.fxh"
#include "terrain.fxh"
#include "bump.fxh"
in vec2 uv;
in vec2 detailUv;
in vec2 lightUv;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec3 n = BumpNormal(tex4, uv, BandNormal(viewPos), viewPos);
  vec3 light = BakedLight(texture(tex1, lightUv), n, TLightDirNeg.xyz) * DiffuseColor.rgb;
  vec3 rgb = (texture(tex0, uv).rgb + RegionDetail(detailUv)) * light;
  rgb += SurfaceHighlight(n, viewPos, TLightDirNeg.xyz);
  outColor = vec4(min(rgb, vec3(1.0)), 1.0);
}
endfragment

fragment BandGreyFS
#include "shared.fxh"
#include "terrain.fxh"
#include "bump.fxh"
in vec2 uv;
in vec2 detailUv;
in vec2 lightUv;
in vec3 viewPos;
out vec4 outColor;
void main() {
  vec3 n = BumpNormal(tex4, uv, BandNormal(viewPos), viewPos);
  vec3 light = BakedLight(texture(tex1, lightUv), n, TLightDirNeg.xyz) * DiffuseColor.rgb;
  vec3 rgb = (texture(tex0, uv).rgb + RegionDetail(detailUv)) * light;
  rgb += SurfaceHighlight(n, viewPos, TLightDirNeg.xyz);
  outColor = vec4(Grey(min(rgb, vec3(1.0))), 1.0);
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
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler4.AddressU = Wrap
    Sampler4.AddressV = Wrap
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
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler4.AddressU = Wrap
    Sampler4.AddressV = Wrap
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
    VertexShader = BandVS
    FragmentShader = BandFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler4.AddressU = Wrap
    Sampler4.AddressV = Wrap
  endpass
  pass P7
    VertexShader = BandVS
    FragmentShader = BandGreyFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler4.AddressU = Wrap
    Sampler4.AddressV = Wrap
  endpass
  pass P8
    VertexShader = BandVS
    FragmentShader = BandFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler4.AddressU = Wrap
    Sampler4.AddressV = Wrap
  endpass
  pass P9
    VertexShader = BandVS
    FragmentShader = BandGreyFS
    ZEnable = False
    ZWriteEnable = False
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler3.AddressU = Wrap
    Sampler3.AddressV = Wrap
    Sampler4.AddressU = Wrap
    Sampler4.AddressV = Wrap
  endpass
endtechnique
