// The sky box's faces (render kind 61; mesh vertices): tex0 at the model's
// texture coordinates times DiffuseColor, unlit. The box is drawn around the
// eye inside the far plane; its depth is tested but never written, so
// whatever is drawn later lies over it and it never hides what lies nearer.
// The pictures are clamped, so that the faces meet without seams.

vertex SkyboxVS
#include "shared.fxh"
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = inTexCoord0;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment SkyboxFS
#include "shared.fxh"
in vec2 uv;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  outColor = vec4(min(texel.rgb * DiffuseColor.rgb, vec3(1.0)), 1.0);
}
endfragment

technique Main
  pass P0
    VertexShader = SkyboxVS
    FragmentShader = SkyboxFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = False
    AlphaTestEnable = False
    Sampler0.AddressU = Clamp
    Sampler0.AddressV = Clamp
  endpass
endtechnique
