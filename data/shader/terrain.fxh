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

vec3 GroundColour(vec2 fineUv, vec3 detail, vec3 shade) {
  return clamp((texture(tex0, fineUv).rgb + detail) * shade, 0.0, 1.0);
}

#endif
