// The curtain of water falling over a pool's edge (render kind 57; mesh
// vertices with a colour stream). The sheet's picture (tex0) runs down the
// sheet with time at the sheet's flow, a second read of it (tex1) slower
// and across, so that the streaks do not march in step; DiffuseColor is the
// water's colour and opacity, the colour stream's alpha says where the
// water shows (clear where it lands and at sharp corners). Both sides are
// drawn; blended, depth tested, not written.

vertex WaterSheetVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 uv;
out vec3 viewNormal;
out vec3 viewPos;
out float fade;
void main() {
  uv = inTexCoord0;
  viewNormal = ViewNormal(inNormal);
  viewPos = (WorldView * vec4(inPosition, 1.0)).xyz;
  fade = inColor0.a;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment WaterSheetFS
#include "shared.fxh"
in vec2 uv;
in vec3 viewNormal;
in vec3 viewPos;
in float fade;
out vec4 outColor;
void main() {
  if (fade <= 0.0) discard;
  // v falls along the sheet (it grows more negative downwards).
  float fall = SimTime * FlowRate;
  vec4 streaks = texture(tex0, vec2(uv.x, uv.y + fall));
  vec4 drift = texture(tex1, vec2(uv.x * 0.5 + 0.31, uv.y * 0.7 + fall * 0.6));
  float grain = (streaks.r + drift.r) * 0.5;
  // Light on whichever side faces the eye.
  vec3 n = normalize(viewNormal);
  if (dot(n, viewPos) > 0.0) n = -n;
  float diffuse = max(0.0, dot(LightDirNeg.xyz, n));
  vec3 colour = DiffuseColor.rgb * (LightAmbient.rgb + LightDiffuse.rgb * diffuse);
  colour = colour * (0.6 + 0.8 * grain);
  float alpha = clamp(DiffuseColor.a * fade * (0.55 + 0.6 * grain), 0.0, 1.0);
  outColor = vec4(min(colour, vec3(1.0)), alpha);
}
endfragment

technique Main
  pass P0
    VertexShader = WaterSheetVS
    FragmentShader = WaterSheetFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
    Sampler1.AddressU = Wrap
    Sampler1.AddressV = Wrap
  endpass
endtechnique
