#pragma once
// A colour transform on 0..255 channel values, kept as twelve floats: a
// 3 x 3 matrix in row-vector order (m[row][column]: the row is the input
// channel R, G, B, the column the output channel) and an offset row.
//
//   r' = m00 r + m10 g + m20 b + offset[0]
//   g' = m01 r + m11 g + m21 b + offset[1]
//   b' = m02 r + m12 g + m22 b + offset[2]
//
// Every change composes on the right (this = this x change): the change acts
// after what the matrix already does. AddOffset acts last of all.

struct ColorMatrix {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float offset[3] = {0, 0, 0};

  // this = this x other: the 3 x 3 parts multiply; the offset row becomes
  // this offset row x other's 3 x 3 part + other's offsets.
  void Multiply(const ColorMatrix& other);
  // Composes with diag(r, g, b) (the offset row is scaled too).
  void Scale(float r, float g, float b);
  // Adds to the offsets directly.
  void AddOffset(float r, float g, float b);
  // Composes with a saturation change with the luminance weights 0.3, 0.59
  // and 0.11: 0 gives grey, 1 leaves colours unchanged, above 1 strengthens.
  void SetSaturation(float s);
  // Composes with a rotation of the hue by the angle (radians) that keeps
  // the luminance of every colour and leaves greys grey.
  void RotateHue(float angle);
  // The transformed colour (not clamped).
  void Apply(const float in[3], float out[3]) const;
  bool IsIdentity() const;
};
