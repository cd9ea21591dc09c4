// What the terrain effects share: the ground's colour from its textures.
//
// tex0 the ground on the fine mapping (WorldToDetailUV: one repeat per
//   material size), read per pixel;
// tex2 the detail on the coarse mapping (WorldToUV): a picture whose mip
//   levels fade in (alpha 0 at the finest level), so it shows only in the
//   distance, where the ground's own repeat would show;
// tex3 the far detail on the coarse mapping: a low-contrast picture that
//   shades the ground in large patches.
// Both details are read per vertex, at the mip level a pixel there would
// read, and only a texel's difference from its picture's mean (its last
// mip level) is used, so a flat picture in either slot (the default texture
// when detail is off or the ground is generated) changes nothing.

#ifdef VERTEX_SHADER

// The mip level that a pixel of the ground at p (clip position `clip`)
// reads of a picture of `size` texels laid by the mapping: the pixel's
// footprint in texels, longer where the ground is seen at a slant.
float GroundLod(mat4 mapping, vec3 p, vec4 clip, float size) {
  float texelsPerUnit =
      length(ProjectUV(mapping, p + vec3(1.0, 0.0, 0.0)) - ProjectUV(mapping, p)) * size;
  float unitsPerPixel = 2.0 * abs(clip.w) / max(abs(Projection[1][1]) * ViewportSize.y, 1e-6);
  vec3 toEye = EyePos.xyz - p;
  float slant = max(abs(toEye.y) / max(length(toEye), 1e-6), 0.05);
  return log2(max(texelsPerUnit * unitsPerPixel / slant, 1.0));
}

// What the detail adds to the ground at this vertex.
vec3 GroundDetail(vec3 p, vec4 clip) {
  vec2 uv = ProjectUV(WorldToUV, p);
  vec4 detail = textureLod(tex2, uv, GroundLod(WorldToUV, p, clip, float(textureSize(tex2, 0).x)));
  return (detail.rgb - textureLod(tex2, vec2(0.5), 16.0).rgb) * detail.a;
}

// The far detail's shade of the ground at this vertex (1: unchanged).
vec3 GroundShade(vec3 p, vec4 clip) {
  vec2 uv = ProjectUV(WorldToUV, p);
  vec3 far = textureLod(tex3, uv, GroundLod(WorldToUV, p, clip, float(textureSize(tex3, 0).x))).rgb;
  return vec3(1.0) + 2.0 * (far - textureLod(tex3, vec2(0.5), 16.0).rgb);
}

#endif

#ifdef FRAGMENT_SHADER

// What a region's detail picture (tex3, a texel's difference from the
// picture's mean) adds to its ground; a flat picture adds nothing.
vec3 RegionDetail(vec2 detailUv) {
  return texture(tex3, detailUv).rgb - textureLod(tex3, vec2(0.5), 16.0).rgb;
}

// The sun's highlight on a region's ground, of strength PhongSpecular (the
// region material's shininess; 0 without advanced lighting): nothing at 0.
vec3 RegionHighlight(vec3 viewNormal, vec3 viewPos) {
  if (PhongSpecular <= 0.0 || length(viewNormal) <= 0.00001) return vec3(0.0);
  vec3 n = normalize(viewNormal);
  vec3 l = TLightDirNeg.xyz;
  if (dot(l, n) <= 0.0) return vec3(0.0);
  vec3 h = normalize(l + normalize(-viewPos));
  return LightDiffuse.rgb * PhongSpecular * pow(max(0.0, dot(n, h)), 32.0);
}

// The view-space normal of a band laid over the ground at the view-space
// position: the band's own facet, turned to the eye, stands in for the
// ground's normal (a band follows the ground it is draped on).
vec3 BandNormal(vec3 viewPos) {
  vec3 n = cross(dFdx(viewPos), dFdy(viewPos));
  if (length(n) <= 0.0) n = vec3(0.0, 0.0, -1.0);
  n = normalize(n);
  return dot(n, viewPos) > 0.0 ? -n : n;
}

// The terrain light on a band at the view-space position.
vec3 BandLight(vec3 viewPos) {
  float f = max(0.0, dot(TLightDirNeg.xyz, BandNormal(viewPos)));
  return min((LightDiffuse.rgb * f + LightAmbient.rgb) * DiffuseColor.rgb, vec3(1.0));
}

// A band's colour from its texel: its detail picture (tex3 on the band's
// coordinates through BumpUV), the light and the sun's highlight.
vec3 BandColour(vec2 uv, vec2 detailUv, vec3 viewPos, vec3 light) {
  vec3 base = (texture(tex0, uv).rgb + RegionDetail(detailUv)) * light;
  return min(base + RegionHighlight(BandNormal(viewPos), viewPos), vec3(1.0));
}

vec3 GroundColour(vec2 fineUv, vec3 detail, vec3 shade) {
  return clamp((texture(tex0, fineUv).rgb + detail) * shade, 0.0, 1.0);
}

#endif
