// Object-id maps: a picture in which every pixel holds the "ObjectID"
// colour of the nearest object seen from a light, and the test of a
// receiver's pixel against it. The map is read texel for texel (texelFetch,
// no filtering: a mix of two ids names no object), wrapping at its edges.
// Included in a fragment block, after shared.fxh.

// The id map's texel at the coordinates (0 to 1 across the map; outside
// that the map repeats).
vec4 IdMapTexel(sampler2D map, vec2 uv) {
  ivec2 size = textureSize(map, 0);
  vec2 wrapped = uv - floor(uv);
  ivec2 texel = min(ivec2(wrapped * vec2(size)), size - ivec2(1));
  return texelFetch(map, texel, 0);
}

// True where the id map names another object than the one being drawn: the
// pixel lies in the shadow of whatever the light saw there first. The map's
// bytes are compared with the id's colour to within half a step.
bool SeesOtherObject(vec4 idTexel) {
  return any(greaterThan(abs(idTexel - ObjectID), vec4(0.5 / 255.0)));
}
