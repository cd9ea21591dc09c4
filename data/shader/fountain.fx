// The water of fountains (render kind 58; mesh vertices with a colour
// stream): the sheets of bell, trumpet and curtain streams. The settings'
// water picture (tex0, the sky of the time of day) is read at the
// environment coordinates of each vertex (the ray from the eye reflected
// about the vertex normal), tinted by the colour stream times DiffuseColor;
// the colour's alpha (where the stream shows, times the fountain's opacity)
// blends the water over what lies behind it. The same picture as the
// software device draws. Depth tested, not written; culled as the device
// culls.

vertex FountainVS
#include "shared.fxh"
#include "water.fxh"
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inColor0;
out vec2 envUV;
out vec4 colour;
void main() {
  envUV = EnvironmentUV(inPosition, inNormal);
  colour = clamp(inColor0 * DiffuseColor, 0.0, 1.0);
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment FountainFS
#include "shared.fxh"
in vec2 envUV;
in vec4 colour;
out vec4 outColor;
void main() {
  if (colour.a <= 0.0) discard;
  outColor = vec4(texture(tex0, envUV).rgb * colour.rgb, colour.a);
}
endfragment

technique Main
  pass P0
    VertexShader = FountainVS
    FragmentShader = FountainFS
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
