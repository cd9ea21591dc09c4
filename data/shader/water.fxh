// The plain water's shading, shared by the water effects (include after
// shared.fxh, in a fragment program).
//
// uv: the water's texture coordinates (one repeat every 48 units);
// viewPos: the view-space position; alpha: the opacity before highlights.
// The normal map (tex1) holds slopes along u (red) and v (green) with up in
// blue; it is read at two scales drifting apart by UVOffset.

vec4 PlainWater(vec2 uv, vec3 viewPos, float alpha) {
  vec3 a = texture(tex1, uv * 1.0 + UVOffset).xyz * 2.0 - 1.0;
  vec3 b = texture(tex1, uv * 1.7 - UVOffset.yx * 1.3 + vec2(0.37, 0.61)).xyz * 2.0 - 1.0;
  vec3 t = normalize(vec3(a.xy + b.xy, a.z * b.z));
  // u runs along x and v along z; the map's up is the world's y.
  vec3 n = normalize(mat3(View) * vec3(t.x, t.z, t.y));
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
