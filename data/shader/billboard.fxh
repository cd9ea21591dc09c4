// What the two billboard effects share: the corner of the camera-facing
// quad. Every corner of a billboard carries the same reference point (the
// middle of its bottom edge) in the position and (half width, height,
// upright factor) in the first texture-coordinate set; the corner is told
// by its texture coordinates (u from the left, v from the top). The quad
// stands on the reference point along the camera's horizontal right;
// upright billboards rise straight up, flat ones along the camera's up.

#ifdef VERTEX_SHADER

vec3 BillboardCorner(vec3 reference, vec3 shape, vec2 corner) {
  vec3 right = vec3(View[0][0], View[1][0], View[2][0]);
  vec3 cameraUp = vec3(View[0][1], View[1][1], View[2][1]);
  vec3 horizontal = vec3(right.x, 0.0, right.z);
  if (length(horizontal) > 0.0001) right = normalize(horizontal);
  vec3 up = mix(cameraUp, vec3(0.0, 1.0, 0.0), clamp(abs(shape.z), 0.0, 1.0));
  up = length(up) > 0.0001 ? normalize(up) : vec3(0.0, 1.0, 0.0);
  float width = shape.x * 2.0;
  float height = shape.y;
  float across = (corner.x - 0.5) * width;
  float rise = (0.5 - corner.y) * height + abs(height) * 0.5;
  return reference + right * across + up * rise;
}

#endif
