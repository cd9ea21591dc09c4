// The water's shading, shared by the water effects (include after
// shared.fxh).
//
// uv: the water's texture coordinates (one repeat every 48 units);
// position: the world position (the water's world matrix is the identity);
// viewPos: the view-space position; wave: the surface normal the waves bent
// (model space, (0, 1, 0) at rest, not of unit length). The normal map
// holds slopes along u (red) and v (green) with up in blue; it is read at
// two scales, both drifting along UVOffset (slowly on still water, with
// the flow on a stream) at different speeds.

// The environment coordinates of a position with a normal: the ray from the
// eye reflected about the normal, its x and z taken from -1 .. 1 to 0 .. 1.
// The water's picture (tex0, the sky of the time of day) is read there, as
// the software device reads it.
vec2 EnvironmentUV(vec3 position, vec3 normal) {
  vec3 d = position - EyePos.xyz;
  float dl = length(d);
  d = dl > 0.0 ? d / dl : vec3(0.0);
  float nl = length(normal);
  vec3 n = nl > 0.0 ? normal / nl : vec3(0.0);
  vec3 r = d - n * (2.0 * dot(d, n));
  return vec2(0.5) + 0.5 * r.xz;
}

#ifdef FRAGMENT_SHADER

// The ripple normal of the normal map at uv, bent by the waves, in model
// space (unit length). strength scales the ripples (0 none, 1 full).
vec3 WaterNormal(sampler2D normalMap, vec2 uv, vec3 wave, float strength) {
  vec3 a = texture(normalMap, uv * 1.0 + UVOffset).xyz * 2.0 - 1.0;
  // Whole repeats of UVOffset move both reads by whole repeats: the drift
  // wraps round without a jump.
  vec3 b = texture(normalMap, uv * 1.7 + UVOffset + vec2(0.37, 0.61)).xyz * 2.0 - 1.0;
  vec3 t = normalize(vec3((a.xy + b.xy) * strength, a.z * b.z));
  // u runs along x and v along z; the map's up is the world's y. The waves
  // tilt the surface by their slopes; at rest they add nothing.
  vec3 w = wave / max(wave.y, 0.00001);
  return normalize(vec3(t.x, t.z, t.y) + vec3(w.x, 0.0, w.z) * t.z);
}

vec3 WaterNormal(sampler2D normalMap, vec2 uv, vec3 wave) {
  return WaterNormal(normalMap, uv, wave, 1.0);
}

// The plain water (kinds 53 and 54): the sky picture in tex0 read at the
// environment coordinates of the rippled surface, seen whole at grazing
// angles and, looking down into the water, turned to the blue-green of
// deeper water; tinted by DiffuseColor and the vertex tint, with a
// highlight of the light on the ripples that makes the water less
// see-through where it shines. shore: 0 at the outline rising to 1 inside
// it; the ripples calm down towards the shore.
vec4 SkyWater(vec2 uv, vec3 position, vec3 viewPos, float alpha, vec3 wave, float shore,
              vec3 tint) {
  vec3 m = WaterNormal(tex1, uv, wave, mix(0.35, 1.0, clamp(shore, 0.0, 1.0)));
  vec3 sky = texture(tex0, EnvironmentUV(position, m)).rgb;
  vec3 n = normalize(mat3(View) * m);
  vec3 toEye = normalize(-viewPos);
  float fresnel = 0.3 + 0.7 * pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
  vec3 deep = sky * vec3(0.38, 0.62, 0.72);
  vec3 colour = mix(deep, sky, fresnel) * DiffuseColor.rgb * tint;
  vec3 halfway = normalize(LightDirNeg.xyz + toEye);
  float shine = pow(max(0.0, dot(n, halfway)), 48.0) * 0.55;
  colour += LightDiffuse.rgb * shine;
  return vec4(min(colour, vec3(1.0)), clamp(alpha + shine * (1.0 - alpha), 0.0, 1.0));
}

// The plain water shaded from tex0 read at the water's own coordinates (its
// grey forms, which show no sky), lit through the ripples; as SkyWater
// otherwise.
vec4 PlainWaterBent(vec2 uv, vec3 viewPos, float alpha, vec3 wave) {
  vec3 n = normalize(mat3(View) * WaterNormal(tex1, uv, wave, 1.0));
  float diffuse = max(0.0, dot(LightDirNeg.xyz, n));
  vec3 toEye = normalize(-viewPos);
  vec3 halfway = normalize(LightDirNeg.xyz + toEye);
  float shine = pow(max(0.0, dot(n, halfway)), 48.0) * 0.55;
  // The water's picture (the sky) as it is, read at the water's own
  // coordinates.
  vec3 picture = texture(tex0, uv).rgb;
  vec3 colour = DiffuseColor.rgb * (LightAmbient.rgb + LightDiffuse.rgb * diffuse) * picture;
  colour += LightDiffuse.rgb * shine;
  return vec4(min(colour, vec3(1.0)), clamp(alpha + shine * (1.0 - alpha), 0.0, 1.0));
}

vec4 PlainWater(vec2 uv, vec3 viewPos, float alpha) {
  return PlainWaterBent(uv, viewPos, alpha, vec3(0.0, 1.0, 0.0));
}

// The reflecting water (kinds 55 and 56): tex0 the reflection picture (the
// scene above the water mirrored about it, drawn mirrored left to right),
// tex1 the refraction picture (the scene below the water), tex3 the detail
// picture, tex4 the normal map; screen: the position on the screen (0 to 1,
// v from the top). The ripples shift where both pictures are read, by more
// with a larger FlowRate and less towards the shore (so that the pictures
// are not read beyond the water's edge); the reflection takes over at
// grazing angles. WaterGlow brightens the water at night; PhongSpecular
// scales the highlight. The alpha is Water2Alpha times the coverage.
vec4 ReflectingWater(vec2 uv, vec3 viewPos, vec2 screen, float coverage, vec3 wave,
                     float shore) {
  float calm = clamp(shore, 0.0, 1.0);
  vec3 m = WaterNormal(tex4, uv, wave, mix(0.35, 1.0, calm));
  vec3 n = normalize(mat3(View) * m);
  vec3 toEye = normalize(-viewPos);
  vec2 shift = m.xz * (0.02 + 0.06 * clamp(FlowRate, 0.0, 1.0)) * calm;
  // Stay inside the pictures.
  vec2 refractUV = clamp(screen + shift, vec2(0.001), vec2(0.999));
  vec2 reflectUV = clamp(vec2(1.0 - (screen.x + shift.x), screen.y + shift.y), vec2(0.001),
                         vec2(0.999));
  vec3 below = texture(tex1, refractUV).rgb;
  vec3 above = texture(tex0, reflectUV).rgb;
  float facing = max(dot(n, toEye), 0.0);
  float fresnel = clamp(0.15 + 0.85 * pow(1.0 - facing, 2.0), 0.0, 1.0);
  float detail = texture(tex3, uv).r * 2.0;
  vec3 tinted = below * mix(vec3(1.0), DiffuseColor.rgb * detail, DiffuseColor.a * 0.6);
  vec3 colour = mix(tinted, above, fresnel) * WaterGlow;
  vec3 halfway = normalize(LightDirNeg.xyz + toEye);
  float shine = pow(max(0.0, dot(n, halfway)), 64.0) * PhongSpecular;
  colour += LightDiffuse.rgb * shine * 0.6;
  return vec4(min(colour, vec3(1.0)), clamp(Water2Alpha * coverage, 0.0, 1.0));
}

vec4 ReflectingWater(vec2 uv, vec3 viewPos, vec2 screen, float coverage, vec3 wave) {
  return ReflectingWater(uv, viewPos, screen, coverage, wave, 1.0);
}

#endif
