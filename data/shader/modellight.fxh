// What the model effects share beyond shared.fxh (include it after
// shared.fxh): the baked light of the colour stream, the sway of plants in
// the wind, the reflection of the environment and bump-mapped normals.
#ifndef MODELLIGHT_FXH
#define MODELLIGHT_FXH

// How much of its surroundings a surface shows, added to its own lit
// colour (a dark environment leaves the plain lit surface): a reflective
// finish (the environment kinds) and glass a little; chrome much, tinted by
// its own colour.
const float kFinishReflection = 0.3;
const float kGlassReflection = 0.25;
const float kChromeReflection = 0.8;

// The share of the background that glass keeps: the glass colour covers
// three quarters of it, and that cover applies once more in the blend (the
// glass pixel is blended by its own modulated alpha).
const float kGlassCover = 0.75;

#ifdef VERTEX_SHADER

// The baked light of a vertex-lit mesh: the light bake writes half of each
// channel into the colour stream (so that light above 1 survives), the
// effect doubles it again. Times DiffuseColor; alpha is the diffuse alpha.
vec4 VertexLight(vec4 stream) {
  vec3 c = min(stream.rgb * 2.0 * DiffuseColor.rgb, vec3(1.0));
  return vec4(c, min(DiffuseColor.a, 1.0));
}

// A plant's model-space point moved by the wind: nothing while
// WindStrength is 0 (outside the walkthrough); otherwise it sways in x and
// z by its height above the model's foot, slowly as a whole and with a
// quicker flutter that differs from place to place.
vec3 WindSway(vec3 p) {
  if (WindStrength <= 0.0) return p;
  float height = max(p.y, 0.0);
  float phase = dot(p.xz, vec2(0.013, 0.017));
  vec2 sway = vec2(sin(SimTime * 1.3 + phase), cos(SimTime * 1.1 + phase * 1.3));
  float flutter = sin(SimTime * 6.0 + dot(p, vec3(0.11, 0.07, 0.13))) * 0.25;
  vec2 offset = (sway + vec2(flutter, -flutter)) * height * WindStrength;
  return vec3(p.x + offset.x, p.y, p.z + offset.y);
}

// World position and world normal of a model-space point and normal, for
// the reflection of the environment.
vec3 WorldPosition(vec3 p) {
  return (World * vec4(p, 1.0)).xyz;
}

vec3 WorldNormal(vec3 n) {
  return mat3(World) * n;
}

// The view-space tangent and bitangent of a vertex of the tangent stream
// (a colour: r, g, b the model-space tangent, a the handedness, each
// stored as value * 0.5 + 0.5). The bitangent runs along increasing v.
void ViewTangents(vec4 stream, vec3 normal, out vec3 tangent, out vec3 bitangent) {
  vec3 t = stream.rgb * 2.0 - 1.0;
  float handedness = stream.a < 0.5 ? -1.0 : 1.0;
  vec3 b = cross(normal, t) * handedness;
  tangent = mat3(WorldView) * t;
  bitangent = mat3(WorldView) * b;
}

#endif

#ifdef FRAGMENT_SHADER

// The environment: the time-of-day cube, looked up by world direction.
uniform samplerCube emap;

// The environment seen in a surface at a world position with a world
// normal, from the eye (EyePos). A normal of no length reflects straight
// back; a point at the eye looks along +z.
vec3 Reflection(vec3 worldPos, vec3 worldNormal) {
  float nl = length(worldNormal);
  vec3 n = nl > 0.00001 ? worldNormal / nl : vec3(0.0, 1.0, 0.0);
  vec3 d = worldPos - EyePos.xyz;
  float dl = length(d);
  d = dl > 0.00001 ? d / dl : vec3(0.0, 0.0, 1.0);
  return texture(emap, reflect(d, n)).rgb;
}

// A lit colour with a share of the reflection seen in the surface added.
vec3 AddReflection(vec3 lit, vec3 seen, float share) {
  return min(lit + seen * share, vec3(1.0));
}

// The view-space normal bent by the bump map tex2 (a normal map: r, g the
// slopes along the texture's u and v, b up, each stored as value * 0.5 +
// 0.5; a flat map is 128, 128, 255), read at the texture's coordinates.
// BumpUV turns the map's slopes into the mesh's own texture directions (a
// mirrored mesh flips v). Without a usable tangent the normal stays.
vec3 BumpedNormal(vec3 normal, vec3 tangent, vec3 bitangent, vec2 uv) {
  float nl = length(normal);
  vec3 n = nl > 0.00001 ? normal / nl : vec3(0.0, 0.0, -1.0);
  vec3 bump = texture(tex2, uv).xyz * 2.0 - 1.0;
  vec2 slope = (vec4(bump.xy, 0.0, 0.0) * BumpUV).xy;
  float tl = length(tangent);
  float bl = length(bitangent);
  if (tl <= 0.00001 || bl <= 0.00001) return n;
  vec3 bent = tangent / tl * slope.x + bitangent / bl * slope.y + n * max(bump.z, 0.0);
  float len = length(bent);
  return len > 0.00001 ? bent / len : n;
}

// The Phong highlight of the sun on a view-space unit normal, of strength
// PhongSpecular (0 without advanced lighting).
vec3 Highlight(vec3 n, vec3 viewPos) {
  if (PhongSpecular <= 0.0 || dot(LightDirNeg.xyz, n) <= 0.0) return vec3(0.0);
  vec3 h = normalize(LightDirNeg.xyz + normalize(-viewPos));
  return LightDiffuse.rgb * PhongSpecular * pow(max(0.0, dot(n, h)), 32.0);
}

#endif

#endif
