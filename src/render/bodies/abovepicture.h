#pragma once
// Pictures of a model rendered from above, as the plan symbols and plant
// labels of plants show them: the model drawn in a large square target on
// black, lit from straight above, then made transparent where black, its
// colours lifted, cut, scaled down and sharpened.

#include <QImage>

class Device;
class Model;
struct Point3;

namespace abovepicture {

// The side of a finished picture: 512 when the model's bounds are more
// than 42 inches wide or deep, else 256.
int PictureSide(float widthX, float widthZ);
// The margin kept about the opaque pixels when a picture is cut.
constexpr int kOpaqueMargin = 8;

// The model drawn by the device looking straight down on `centre` from
// `radius` plus a clearance above, an orthographic square of that radius,
// into a 1024 x 1024 target cleared to black; null when the device fails.
QImage RenderFromAbove(Device& device, Model& model, const Point3& centre, float radius);
// The rendered colours lifted a little (brightness 10, contrast 10,
// saturation -20), in place.
void LiftColours(QImage& picture);
// `cut` scaled to width x height and sharpened; null when the scale fails.
QImage ScaleAndSharpen(const QImage& cut, int width, int height);

}  // namespace abovepicture
