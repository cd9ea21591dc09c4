#pragma once
// Golden pictures: a model drawn alone through the headless hardware device
// (GlDeviceFixture) from a fixed camera, compared with a PNG kept under
// tests/data/golden/. Software rasterisers round differently from one
// version to the next, so the comparison allows a small difference per
// channel and a small share of pixels that differ by more.
//
// With HORTANE_UPDATE_GOLDEN=1 in the environment the picture is written
// as the new golden one instead, and the check passes. On a mismatch the
// drawn picture and a difference picture (differing pixels in red over a
// faded copy of the golden one) are written beside each other in a folder
// under the temporary folder, and the failure names both paths.
//
// Compiled into the test binaries that draw through the hardware device
// (see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdint>

#include "geometry/point.h"

class HwDevice;
class Model;

// The fixed camera and lighting of a golden picture.
struct GoldenView {
  Point3 eye{600.0f, 500.0f, -700.0f};
  Point3 target{0.0f, 60.0f, 0.0f};
  // Vertical field of view in radians.
  float fovY = 0.7f;
  int width = 160;
  int height = 120;
  float zNear = 10.0f;
  float zFar = 10000.0f;
  uint32_t background = 0xFFDCDEE5u;
  // The sun: the direction its light travels, and its colours.
  Point3 lightDirection{0.45f, -0.8f, 0.4f};
  Point3 ambient{0.35f, 0.35f, 0.35f};
  Point3 diffuse{0.75f, 0.75f, 0.75f};
};

// Draws the model alone with the view's camera and light into the device's
// back buffer and reads it back (the device's back buffer is sized to the
// view). A null picture when the frame cannot be begun.
QImage RenderGoldenImage(HwDevice& device, Model& model, const GoldenView& view);

// How far a picture may stray from its golden one.
struct GoldenTolerance {
  // A pixel differs when one of its channels differs by more than this.
  int channel = 24;
  // The picture matches while at most this share of its pixels differ.
  double share = 0.01;
};

// The pixel-by-pixel comparison of two pictures of one size.
struct GoldenDifference {
  bool sameSize = false;
  int differing = 0;
  int total = 0;
  // The largest channel difference found.
  int largest = 0;
  // Differing pixels in red over a faded copy of the expected picture.
  QImage picture;
};
GoldenDifference CompareGoldenImages(const QImage& actual, const QImage& expected,
                                     int channelTolerance);

// The folder of the golden pictures (tests/data/golden/, ending in '/').
QString GoldenFolder();

// Compares the picture with GoldenFolder() + name + ".png" (or writes it,
// see above). A missing golden picture fails with a hint to write it.
::testing::AssertionResult MatchesGoldenImage(const QImage& image, const QString& name,
                                              const GoldenTolerance& tolerance = {});
