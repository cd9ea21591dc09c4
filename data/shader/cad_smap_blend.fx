// Shadows from an object-id map onto coloured shapes (render kind 97;
// position, colour, texture coordinates): as the models' shadow pass, the
// pixel becomes DiffuseColor where the id map (tex1, at the WorldToUV
// coordinates of the world position) shows another object than
// "ObjectID"; the vertex colour plays no part.

vertex ReceiverVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
out vec2 idUv;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  idUv = ProjectUV(WorldToUV, (World * vec4(inPosition, 1.0)).xyz);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment ShadowFS
#include "shared.fxh"
#include "idmap.fxh"
in vec2 uv;
in vec2 idUv;
out vec4 outColor;
void main() {
  AlphaTest(texture(tex0, uv).a);
  if (!SeesOtherObject(IdMapTexel(tex1, idUv))) discard;
  outColor = clamp(DiffuseColor, 0.0, 1.0);
}
endfragment

technique Main
  pass P0
    VertexShader = ReceiverVS
    FragmentShader = ShadowFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
