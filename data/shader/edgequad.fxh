// The vertex program of the full-target quads that the edge effect and the
// blur draw (vertex format: position in clip units, x and y from -1 to 1,
// z 0, w 1; colour; texture coordinates). The quads come moved half a
// pixel of the target left and up, the shift that lines texel centres up
// with pixel centres where those lie half a pixel apart. In GL they already
// coincide, so the shift is taken back: every pixel of a target reads
// exactly its own texel. Included whole as a vertex block's program.

in vec4 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  uv = inTexCoord0;
  vec4 p = inPosition;
  gl_Position = ClipEpilogue(vec4(p.x + 1.0 / ViewportSize.x, p.y - 1.0 / ViewportSize.y, p.z, p.w));
}
