// The band of the edge effect, measured on a layer target (tex0): a layer
// is white where nothing asks for a band and dark where a region asks for
// one. A sunken region's band lies just inside its outline, darkest at the
// outline and fading inwards; a raised region's band lies just outside,
// lightest at the outline and fading outwards. The band reaches
// EdgeBandTexels texels of the target from the outline, the same width on
// screen wherever the region lies.
//
// The layer is read on four rings of eight samples each around the texel
// (each ring turned by half a step against the one inside it, so that the
// rings together look in 32 directions); the share of the samples that lie
// on the other side of the outline is near one half right at a straight
// outline and falls to none at the band's reach.

const float EdgeBandTexels = 16.0;

// How dark the layer is: 0 white, 1 black.
float LayerDarkness(vec2 uv) {
  return 1.0 - dot(texture(tex0, uv).rgb, vec3(1.0 / 3.0));
}

// The mean darkness of the layer around the texel, within the band's reach.
float DarknessAround(vec2 uv) {
  vec2 texel = 1.0 / vec2(textureSize(tex0, 0));
  float sum = 0.0;
  for (int ring = 1; ring <= 4; ++ring) {
    float radius = EdgeBandTexels * float(ring) / 4.0;
    float turn = float(ring) * 0.39269908;
    for (int k = 0; k < 8; ++k) {
      float angle = turn + float(k) * 0.78539816;
      sum += LayerDarkness(uv + vec2(cos(angle), sin(angle)) * radius * texel);
    }
  }
  return sum / 32.0;
}

// The band's strength at the texel, 0 to 1: inside the dark area (sunken)
// or outside it (raised), by how much of the other side lies near.
float SunkenBand(vec2 uv) {
  return LayerDarkness(uv) * clamp(2.0 * (1.0 - DarknessAround(uv)), 0.0, 1.0);
}
float RaisedBand(vec2 uv) {
  return (1.0 - LayerDarkness(uv)) * clamp(2.0 * DarknessAround(uv), 0.0, 1.0);
}
