// The light-by-light pass of a light-mapped surface: pieces that no chart
// lit by all lights together could take are drawn once per light over the
// base pass (which gives them the ambient light only), adding that light.
// The vertices carry the world normal and the world direction towards the
// light; the light map holds the light's colour and shadow (rgb) or, for
// the sun, its share (alpha), without the surface's angle to the light.
#ifndef LMAPEXTRA_FXH
#define LMAPEXTRA_FXH

vec3 ExtraLight(vec4 texel, vec3 worldNormal, vec3 toLight) {
  float n = length(worldNormal);
  float l = length(toLight);
  float cosine = (n > 0.00001 && l > 0.00001) ? max(0.0, dot(worldNormal / n, toLight / l)) : 1.0;
  return (texel.rgb + LightDiffuse.rgb * texel.a) * cosine;
}

#endif
