// The leaves and branches of a wind-animated plant model (render kind 36,
// "shader_plant"; mesh vertices): a lit, textured model whose vertices sway
// in the wind while the walkthrough runs (WindStrength, SimTime;
// modellight.fxh). Outside the walkthrough it draws as model.fx.
// Colour = tex0 x (directional light x DiffuseColor), lit per vertex;
// texels with alpha below 128 are dropped.

vertex PlantVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec4 color;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = DirectionalLight(ViewNormal(inNormal), LightDirNeg.xyz);
  gl_Position = ClipEpilogue(TransformPosition(WindSway(inPosition)));
}
endvertex

fragment PlantFS
#include "shared.fxh"
in vec2 uv;
in vec4 color;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  AlphaTest(texel.a);
  outColor = texel * color;
}
endfragment

technique Main
  pass P0
    VertexShader = PlantVS
    FragmentShader = PlantFS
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
