// Bump mapping for the ground and for what lies on it: a surface's normal
// tilted by its normal map ("~b" picture beside the material's picture:
// red the tilt along the picture's u, green along its v (down the
// picture), blue the share of the surface's own normal; 128, 128, 255 is
// flat), read at the coordinates the material's picture is read at, so the
// relief keeps to the picture whatever its size and angle.
//
// The tangent frame is found per pixel from how the view-space position
// and the coordinates change from one pixel to the next, so it needs no
// tangent stream and follows every mapping (plan-projected ground, a
// band's own coordinates, mirrored transforms) as it is drawn.
// Include after shared.fxh.

#ifdef FRAGMENT_SHADER

// The unit form of an interpolated view-space normal; one of no length
// faces the eye.
vec3 SurfaceNormal(vec3 normal) {
  return length(normal) > 0.00001 ? normalize(normal) : vec3(0.0, 0.0, -1.0);
}

// The frame that carries a normal-map texel to view space at the
// view-space point p with unit normal n, where the picture is read at uv:
// its columns the directions of growing u and v on the surface (scaled
// alike) and the normal.
mat3 BumpFrame(vec3 n, vec3 p, vec2 uv) {
  vec3 dp1 = dFdx(p);
  vec3 dp2 = dFdy(p);
  vec2 duv1 = dFdx(uv);
  vec2 duv2 = dFdy(uv);
  vec3 dp2perp = cross(dp2, n);
  vec3 dp1perp = cross(n, dp1);
  vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
  // The pixel steps turn either way round the normal (targets drawn top
  // row first run their rows the other way): the frame keeps its sense.
  if (dot(n, cross(dp1, dp2)) < 0.0) {
    t = -t;
    b = -b;
  }
  float longest = max(dot(t, t), dot(b, b));
  // Coordinates that do not change over the pixel give no frame: no tilt.
  if (!(longest > 1e-20)) return mat3(vec3(0.0), vec3(0.0), n);
  float scale = inversesqrt(longest);
  return mat3(t * scale, b * scale, n);
}

// The view-space unit normal of the surface (view-space normal `normal`,
// need not be of unit length; view-space point p) tilted by the normal
// map `map` read at uv. A flat map, or a normal of no length, leaves the
// surface's normal (or the view direction) as it is.
vec3 BumpNormal(sampler2D map, vec2 uv, vec3 normal, vec3 p) {
  vec3 n = SurfaceNormal(normal);
  vec3 tilt = texture(map, uv).rgb * 2.0 - 1.0;
  vec3 bumped = BumpFrame(n, p, uv) * tilt;
  // A tilt past the surface (a damaged map) keeps the surface's normal.
  if (!(dot(bumped, n) > 0.0)) return n;
  return normalize(bumped);
}

// The light on a surface of view-space unit normal n from the light of
// negated direction `lightDirNeg` and the ambient light, times the diffuse
// colour: the per-pixel form of shared.fxh's DirectionalLight.
vec3 SurfaceLight(vec3 n, vec3 lightDirNeg) {
  float f = max(0.0, dot(lightDirNeg, n));
  return min((LightDiffuse.rgb * f + LightAmbient.rgb) * DiffuseColor.rgb, vec3(1.0));
}

// The highlight of strength PhongSpecular of the light of negated
// direction `lightDirNeg` on a surface of view-space unit normal n at the
// view-space point p (the eye at the origin): nothing at strength 0 or
// where the light does not reach.
vec3 SurfaceHighlight(vec3 n, vec3 p, vec3 lightDirNeg) {
  if (PhongSpecular <= 0.0 || dot(lightDirNeg, n) <= 0.0) return vec3(0.0);
  vec3 h = normalize(lightDirNeg + normalize(-p));
  return LightDiffuse.rgb * PhongSpecular * pow(max(0.0, dot(n, h)), 32.0);
}

#endif
