// Coloured shapes into an object-id map (render kind 96; position, colour,
// texture coordinates): as the models' id pass, the pixel becomes the
// "ObjectID" colour where tex0 (on the texture-matrix coordinates) is
// opaque enough; the vertex colour plays no part.

vertex IdVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment IdFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  AlphaTest(texture(tex0, uv).a);
  outColor = ObjectID;
}
endfragment

technique Main
  pass P0
    VertexShader = IdVS
    FragmentShader = IdFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
