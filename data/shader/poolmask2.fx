// A pool's opening after marking (render kind 134; mesh vertices): where
// the stencil holds the pool's id (the caller's stencil test, depth test
// off), the depth becomes that of the flat opening at the pool's top,
// pulled an inch towards the eye, so that the ground drawn afterwards
// inside the opening loses the depth test, even where it lies level with
// the pool's top. Colour writes are off (the caller's state).

vertex OpeningVS
#include "shared.fxh"
in vec3 inPosition;
void main() {
  vec4 view = WorldView * vec4(inPosition, 1.0);
  // Along the ray to the eye in a perspective (the point stays where it is
  // on the screen), straight towards the viewer in a parallel projection.
  bool perspective = (Projection * vec4(0.0, 0.0, 1.0, 0.0)).w > 0.5;
  float distance = length(view.xyz);
  if (!perspective) view.z -= 1.0;
  else if (distance > 2.0) view.xyz *= (distance - 1.0) / distance;
  gl_Position = ClipEpilogue(Projection * view);
}
endvertex

fragment OpeningFS
#include "shared.fxh"
out vec4 outColor;
void main() {
  outColor = vec4(0.0);
}
endfragment

technique Main
  pass P0
    VertexShader = OpeningVS
    FragmentShader = OpeningFS
    ZEnable = True
    ZWriteEnable = True
    CullMode = None
    AlphaBlendEnable = False
    AlphaTestEnable = False
  endpass
endtechnique
