// The water's shading, shared by the water effects (include after
// shared.fxh, in a fragment program).
//
// uv: the water's texture coordinates (one repeat every 48 units);
// viewPos: the view-space position; alpha: the opacity before highlights;
// wave: the surface normal the waves bent (model space, (0, 1, 0) at rest,
// not of unit length). The normal map holds slopes along u (red) and v
// (green) with up in blue; it is read at two scales drifting apart by
// UVOffset.

// The ripple normal of the normal map at uv, bent by the waves, in model
// space (unit length).
vec3 WaterNormal(sampler2D normalMap, vec2 uv, vec3 wave) {
  vec3 a = texture(normalMap, uv * 1.0 + UVOffset).xyz * 2.0 - 1.0;
  vec3 b = texture(normalMap, uv * 1.7 - UVOffset.yx * 1.3 + vec2(0.37, 0.61)).xyz * 2.0 - 1.0;
  vec3 t = normalize(vec3(a.xy + b.xy, a.z * b.z));
  // u runs along x and v along z; the map's up is the world's y. The waves
  // tilt the surface by their slopes; at rest they add nothing.
  vec3 w = wave / max(wave.y, 0.00001);
  return normalize(vec3(t.x, t.z, t.y) + vec3(w.x, 0.0, w.z) * t.z);
}

vec4 PlainWaterBent(vec2 uv, vec3 viewPos, float alpha, vec3 wave) {
  vec3 n = normalize(mat3(View) * WaterNormal(tex1, uv, wave));
  float diffuse = max(0.0, dot(LightDirNeg.xyz, n));
  vec3 toEye = normalize(-viewPos);
  vec3 halfway = normalize(LightDirNeg.xyz + toEye);
  float shine = pow(max(0.0, dot(n, halfway)), 48.0) * 0.55;
  // Grey 128 in the detail picture leaves the colour as it is.
  float detail = texture(tex0, uv).r * 2.0;
  vec3 colour = DiffuseColor.rgb * (LightAmbient.rgb + LightDiffuse.rgb * diffuse) * detail;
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
// with a larger FlowRate; the reflection takes over at grazing angles.
// WaterGlow brightens the water at night; PhongSpecular scales the
// highlight. The alpha is Water2Alpha times the coverage.
vec4 ReflectingWater(vec2 uv, vec3 viewPos, vec2 screen, float coverage, vec3 wave) {
  vec3 m = WaterNormal(tex4, uv, wave);
  vec3 n = normalize(mat3(View) * m);
  vec3 toEye = normalize(-viewPos);
  vec2 shift = m.xz * (0.02 + 0.06 * clamp(FlowRate, 0.0, 1.0));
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
