// Glass (render kind 13, "shader_glass"; mesh vertices): window panes and
// lamp glass. Lit as if facing the light, blended over what lies behind it
// and showing a share of the environment (emap, the time-of-day cube) seen
// in it from the eye, added to its colour (modellight.fxh). The plan view
// draws glass with modelglassnoenv.fx unless its environment maps are on.
// Glass takes no baked light and casts no shadow.
// Colour = tex0 x full light x DiffuseColor plus the reflection x 0.25;
// alpha = texel alpha x 0.75 x 0.75 (the cover, once in the colour and
// once in the blend); depth is tested, not written.

vertex GlassVS
#include "shared.fxh"
#include "modellight.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec3 color;
out vec3 worldPos;
out vec3 worldNormal;
void main() {
  uv = ModelTexCoord(inTexCoord0);
  color = FullLight().rgb;
  worldPos = WorldPosition(inPosition);
  worldNormal = WorldNormal(inNormal);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment GlassFS
#include "shared.fxh"
#include "modellight.fxh"
in vec2 uv;
in vec3 color;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 outColor;
void main() {
  vec4 texel = texture(tex0, uv);
  vec3 rgb = texel.rgb * color;
  rgb = AddReflection(rgb, Reflection(worldPos, worldNormal), kGlassReflection);
  outColor = vec4(rgb, texel.a * kGlassCover * kGlassCover);
}
endfragment

technique Main
  pass P0
    VertexShader = GlassVS
    FragmentShader = GlassFS
    ZEnable = True
    ZWriteEnable = False
    ZFunc = LessEqual
    AlphaBlendEnable = True
    BlendOp = Add
    SrcBlend = SrcAlpha
    DestBlend = InvSrcAlpha
    AlphaTestEnable = False
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
