// Vertex-lit billboards (render kind 74): flat pictures turned to face the
// viewer, lit by the colour stream of the picture they were made from.
// Every corner of a billboard carries the same reference point (the middle
// of its bottom edge) in the position and (half width, height, upright
// factor) in the first texture-coordinate set; the corner is told by its
// texture coordinates (u from the left, v from the top). The quad stands on
// the reference point along the camera's horizontal right; upright
// billboards rise straight up, flat ones along the camera's up.
// Colour = tex0 x the vertex light (stored at half strength) x
// DiffuseColor; texels with alpha below 128 are dropped.

vertex BillboardVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inTexCoord0;
in vec2 inTexCoord1;
in vec4 inColor0;
out vec2 uv;
out vec4 color;
void main() {
  vec3 right = vec3(View[0][0], View[1][0], View[2][0]);
  vec3 cameraUp = vec3(View[0][1], View[1][1], View[2][1]);
  vec3 horizontal = vec3(right.x, 0.0, right.z);
  if (length(horizontal) > 0.0001) right = normalize(horizontal);
  vec3 up = mix(cameraUp, vec3(0.0, 1.0, 0.0), clamp(abs(inTexCoord0.z), 0.0, 1.0));
  up = length(up) > 0.0001 ? normalize(up) : vec3(0.0, 1.0, 0.0);
  float width = inTexCoord0.x * 2.0;
  float height = inTexCoord0.y;
  float across = (inTexCoord1.x - 0.5) * width;
  float rise = (0.5 - inTexCoord1.y) * height + abs(height) * 0.5;
  vec3 corner = inPosition + right * across + up * rise;
  uv = ModelTexCoord(inTexCoord1);
  color = vec4(min(inColor0.rgb * 2.0 * DiffuseColor.rgb, vec3(1.0)), DiffuseColor.a);
  gl_Position = ClipEpilogue(TransformPosition(corner));
}
endvertex

fragment BillboardFS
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
    VertexShader = BillboardVS
    FragmentShader = BillboardFS
    ZEnable = True
    ZWriteEnable = True
    ZFunc = LessEqual
    CullMode = None
    AlphaBlendEnable = False
    AlphaTestEnable = True
    AlphaFunc = GreaterEqual
    AlphaRef = 128
    Sampler0.AddressU = Wrap
    Sampler0.AddressV = Wrap
  endpass
endtechnique
