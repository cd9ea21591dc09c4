// Coloured lines in the scene (render kind 65, line vertices): vertex
// colour x DiffuseColor, blended by its alpha; hidden behind nearer
// surfaces, pulled a hair towards the eye so that lines on a surface show;
// depth is not written.

vertex LineVS
#include "shared.fxh"
in vec3 inPosition;
in vec4 inColor0;
out vec4 color;
void main() {
  color = min(inColor0 * DiffuseColor, vec4(1.0));
  vec4 clip = TransformPosition(inPosition);
  clip.z -= 0.000001 * clip.w;  // lines on a surface stay in front of it
  gl_Position = ClipEpilogue(clip);
}
endvertex

fragment LineFS
#include "shared.fxh"
in vec4 color;
out vec4 outColor;
void main() {
  outColor = color;
}
endfragment

technique Main
  pass P0
    VertexShader = LineVS
    FragmentShader = LineFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
  endpass
endtechnique
