// Shadows from an object-id map onto models (render kind 95; mesh vertices).
// tex1 is the id map, WorldToUV takes a world position to its coordinates
// in the map (the light's view, 0 to 1 across). Where the map shows
// another object than this one ("ObjectID"), something nearer the light
// covers the pixel: it becomes the shadow colour, DiffuseColor, whole.
// Elsewhere nothing is drawn. Texels of tex0 with alpha below 128 drop the
// pixel; depth is tested, not written.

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
