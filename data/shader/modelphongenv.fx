// A model with a reflective finish lit per pixel (render kind 9,
// "shader_phongenv_low" and "shader_phongenv_med"; mesh vertices):
// modelphong.fx (the highlight of strength PhongSpecular) with a share of
// the environment (emap) seen in the surface added (modellight.fxh). The
// plan view draws the kind as model.fx unless its environment maps are on.
// Colour = Phong light of tex0 x DiffuseColor plus the reflection x 0.3;
// texels with alpha below 128 are dropped.

vertex EnvironmentVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec3 viewNormal;
out vec3 viewPos;
out vec3 worldPos;
out vec3 worldNormal;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  viewNormal = mat3(WorldView) * inNormal;
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  worldPos = WorldPosition(inPosition);
  worldNormal = WorldNormal(inNormal);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment EnvironmentFS
#include "shared.fxh"
#include "modellight.fxh"
in vec2 uv;
in vec3 viewNormal;
in vec3 viewPos;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  vec3 n = length(viewNormal) > 0.00001 ? viewNormal : vec3(0.0, 0.0, -1.0);
  vec3 rgb = PhongLight(n, viewPos, texel.rgb * DiffuseColor.rgb, PhongSpecular);
  float alpha = texel.a * min(DiffuseColor.a, 1.0);
  vec3 seen = Reflection(worldPos, worldNormal);
  rgb = AddReflection(rgb, seen, kFinishReflection);
  outColor = vec4(rgb, alpha);
}
endfragment

technique Main
  pass P0
    VertexShader = EnvironmentVS
    FragmentShader = EnvironmentFS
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
