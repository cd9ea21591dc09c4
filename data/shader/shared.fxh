// The parameters every effect shares and the helpers every effect uses.
//
// The block "Shared" is filled by the device (one uniform buffer for all
// effects, binding point 0). Its members must stay in this order with these
// types: the device lays the buffer out the same way (std140). Matrices are
// handed over in row-vector form, so GLSL sees their transpose: write M * v.
// Three-component values (directions, positions) are vec4 with w unused.

layout(std140) uniform Shared {
  float WindStrength;
  vec4 LightDirNeg;            // negated light direction (view space)
  vec4 TLightDirNeg;           // negated terrain light direction
  vec4 LightAmbient;           // r, g, b, 0
  vec4 LightDiffuse;           // r, g, b, 0
  vec4 EyePos;
  mat4 World;
  mat4 View;
  mat4 WorldView;
  mat4 WorldViewProj;
  mat4 Projection;
  mat4 WorldToUV;
  mat4 WorldToMaskUV;
  mat4 WorldToDetailUV;
  mat4 WorldToLMapUV;
  mat4 ModelUV;                // texture matrix, translation in its third row
  mat4 BumpUV;
  vec4 DiffuseColor;
  float SimTime;
  vec2 FarDetailScale;
  vec2 TerrainFarDetailScale;
  vec4 ObjectID;
  vec2 UVOffset;
  float PhongSpecular;
  float FlowRate;
  float Water2Alpha;
  float WaterGlow;
  vec4 TNormalQuadrants[2];    // sign pairs of the four packed-normal codes
  int RegionAlphaRef;
  vec2 ViewportSize;           // pixels of the current target
  float TargetFlip;            // -1: targets are drawn top row first
  int AlphaFunc;               // compare function of the alpha test (8: always)
  float AlphaRef;              // 0 .. 1
};

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform sampler2D tex4;

#ifdef VERTEX_SHADER

// The last step of every vertex program: callers' clip z runs from 0 to w,
// GL's from -w to w; targets are drawn top row first.
vec4 ClipEpilogue(vec4 clip) {
  clip.z = 2.0 * clip.z - clip.w;
  clip.y *= TargetFlip;
  return clip;
}

// Clip position of a pre-transformed vertex (x, y in pixels from the top
// left, z from 0 to 1, rhw = 1 / w), before the epilogue.
vec4 ScreenToClip(vec4 p) {
  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
  vec2 ndc = vec2(p.x / ViewportSize.x * 2.0 - 1.0, 1.0 - p.y / ViewportSize.y * 2.0);
  return vec4(ndc * w, p.z * w, w);
}

// The clip position of a model-space point.
vec4 TransformPosition(vec3 p) {
  return WorldViewProj * vec4(p, 1.0);
}

// The model's own texture coordinates through the texture matrix (its third
// row is the translation of two-component coordinates).
vec2 ModelTexCoord(vec2 uv) {
  return (ModelUV * vec4(uv, 1.0, 0.0)).xy;
}

// A planar projection of a position by one of the world-to-UV matrices.
vec2 ProjectUV(mat4 m, vec3 p) {
  return (m * vec4(p, 1.0)).xy;
}

// The view-space normal of a model-space normal.
vec3 ViewNormal(vec3 n) {
  vec3 v = mat3(WorldView) * n;
  float len = length(v);
  return len > 0.00001 ? v / len : v;
}

// Directional light of a view-space normal, times the diffuse colour.
vec4 DirectionalLight(vec3 n, vec3 lightDirNeg) {
  float f = max(0.0, dot(lightDirNeg, n));
  vec3 c = min((LightDiffuse.rgb * f + LightAmbient.rgb) * DiffuseColor.rgb, vec3(1.0));
  return vec4(c, min(DiffuseColor.a, 1.0));
}

// Full light (as if facing the light), times the diffuse colour.
vec4 FullLight() {
  vec3 c = min((LightDiffuse.rgb + LightAmbient.rgb) * DiffuseColor.rgb, vec3(1.0));
  return vec4(c, DiffuseColor.a);
}

// The unit normal of a packed terrain normal: bytes |x|, |y|, |z| and the
// sign code (0: +x +z, 1: -x +z, 2: -x -z, 3: +x -z).
vec3 UnpackTerrainNormal(vec4 bytes) {
  int code = int(bytes.w) & 3;
  vec2 signs = code < 2 ? TNormalQuadrants[0].xy : TNormalQuadrants[1].xy;
  if (code == 1) signs = TNormalQuadrants[0].zw;
  if (code == 3) signs = TNormalQuadrants[1].zw;
  vec3 n = vec3(bytes.x * signs.x, bytes.y, bytes.z * signs.y) / 255.0;
  float len = length(n);
  return len > 0.00001 ? n / len : vec3(0.0, 1.0, 0.0);
}

#endif

#ifdef FRAGMENT_SHADER

// The alpha test of the pass's render states: the fragment is dropped when
// its alpha does not pass AlphaFunc against AlphaRef. Both are compared as
// the 8-bit values they stand for.
void AlphaTest(float alpha) {
  int a = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
  int r = int(floor(clamp(AlphaRef, 0.0, 1.0) * 255.0 + 0.5));
  bool pass;
  if (AlphaFunc == 1) pass = false;
  else if (AlphaFunc == 2) pass = a < r;
  else if (AlphaFunc == 3) pass = a == r;
  else if (AlphaFunc == 4) pass = a <= r;
  else if (AlphaFunc == 5) pass = a > r;
  else if (AlphaFunc == 6) pass = a != r;
  else if (AlphaFunc == 7) pass = a >= r;
  else pass = true;
  if (!pass) discard;
}

// The grey form of a colour for objects drawn grey: a light grey that
// follows the luminance a quarter of the way.
vec3 Grey(vec3 c) {
  return vec3(0.4875 + 0.25 * dot(c, vec3(0.30, 0.59, 0.11)));
}

// The mask of a terrain region: its alpha at the mask coordinates, 0 outside
// the mask texture and below RegionAlphaRef (in 1/255).
float RegionMask(sampler2D mask, vec2 uv) {
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 0.0;
  float a = texture(mask, uv).a;
  return a * 255.0 < float(RegionAlphaRef) ? 0.0 : a;
}

// Directional light per pixel with the Phong highlight: the colour's rgb
// lit by the view-space normal, plus the highlight towards the eye (the eye
// sits at the view-space origin).
vec3 PhongLight(vec3 n, vec3 viewPos, vec3 base, float specular) {
  vec3 nn = normalize(n);
  vec3 l = LightDirNeg.xyz;
  float f = max(0.0, dot(l, nn));
  vec3 c = min((LightDiffuse.rgb * f + LightAmbient.rgb) * base, vec3(1.0));
  if (specular > 0.0 && f > 0.0) {
    vec3 e = normalize(-viewPos);
    vec3 h = normalize(l + e);
    c += LightDiffuse.rgb * specular * pow(max(0.0, dot(nn, h)), 32.0);
  }
  return min(c, vec3(1.0));
}

// The light of a baked lightmap texel: its colour is the local light, its
// alpha the share of the sun that reaches the surface (shadows, not the
// angle). The sun comes in by the surface's cosine to it, the ambient light
// everywhere. lightDirNeg: the negated light direction in view space; a
// normal of no length takes the sun as it is.
vec3 BakedLight(vec4 texel, vec3 viewNormal, vec3 lightDirNeg) {
  float len = length(viewNormal);
  float cosine = len > 0.00001 ? max(0.0, dot(lightDirNeg, viewNormal / len)) : 1.0;
  return texel.rgb + LightDiffuse.rgb * (texel.a * cosine) + LightAmbient.rgb;
}

#endif
