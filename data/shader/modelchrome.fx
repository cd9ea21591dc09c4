// Chrome (render kind 11, "shader_chrome"; mesh vertices): the model's own
// lit colour with a strong mirror of the environment (emap, the time-of-day
// cube) seen from the eye added, tinted by the material's colour
// (modellight.fxh). No alpha test: chrome is solid.
// Colour = tex0 x (directional light x DiffuseColor), lit per vertex, plus
// reflection x tex0 x DiffuseColor x 0.8.

vertex EnvironmentVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
out vec3 worldPos;
out vec3 worldNormal;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = DirectionalLight(ViewNormal(inNormal), LightDirNeg.xyz);
  worldPos = WorldPosition(inPosition);
  worldNormal = WorldNormal(inNormal);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment EnvironmentFS
#include "shared.fxh"
#include "modellight.fxh"
in vec2 uv;
in vec4 color;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  vec3 rgb = texel.rgb * color.rgb;
  float alpha = texel.a * color.a;
  vec3 seen = Reflection(worldPos, worldNormal);
  rgb = AddReflection(rgb, seen * texel.rgb * DiffuseColor.rgb, kChromeReflection);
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
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
