// The view's pictures: high-resolution off-screen renderings of the current
// camera (anti-aliased by accumulating jittered passes, optionally with an
// alpha channel), the screenshot / render-to-file command, the thumbnail of
// the design file, and printing a picture file.
#include "app/view_output.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/filedialogs.h"
#include "app/outputscopes.h"
#include "app/printtofile.h"
#include "app/progressdlg.h"
#include "app/rendertofiledlg.h"
#include "app/screenshotdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "geometry/angles.h"
#include "geometry/random.h"
#include "platform/cformat.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/environment/skybox.h"
#include "render/hirestarget.h"
#include "render/picturefile.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/renderstyle.h"
#include "render/surfaceops.h"
#include "render/texturefile.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/pixelblock.h"

namespace {

// String ids.
constexpr int kIdRenderingSection = 6179;  // "Rendering section %d of %d..."
constexpr int kIdWriting = 6181;           // "Writing..."
constexpr int kIdErrorWriting = 6172;      // "Error writing %s. ..."
constexpr int kIdErrorBadPath = 7032;      // "... Make sure the path and filename are correct."
constexpr int kIdErrorReadOnly = 7033;     // "... The file is read-only."
constexpr int kIdErrorReading = 7000;      // "Error reading %s. Invalid format?"
constexpr int kIdRendering = 7060;         // "Rendering..."

// The smallest side rendered (the largest side of a picture is
// kMaxPictureSide of picturefile.h).
constexpr int kMinPictureSide = 32;
// Dart throwing of the sample offsets.
constexpr int kSampleCandidates = 1000;
constexpr float kSampleSpacing = 0.35f;
// The text resolution of the picture passes per unit of aspect ratio, and
// the screen's.
constexpr float kPictureTextDpiPerAspect = 220.0f;
constexpr int kScreenTextDpi = 96;
// The clear colour of the coverage pass: opaque magenta.
constexpr uint32_t kMaskClearColour = 0xFFFF00FFu;
// The coverage pass's clear colour without its alpha: only a pixel of
// exactly that colour was not drawn (a pale or pink surface keeps its
// place, whatever its red and blue).
constexpr uint32_t kMaskKeyColour = kMaskClearColour & 0x00FFFFFFu;
// The sharper texture bias of the picture passes.
constexpr float kPictureLodBias = -1.0f;
constexpr int kBiasedSamplers = 4;
// The thumbnail of the design file.
constexpr int kThumbnailSide = 128;
constexpr int kThumbnailRenderSide = 256;
// The mark of the camera the plan export pushes on the view history.
constexpr int kExportPlanHistoryTag = 1049;

// The photograph's size from the scene's back picture.
bool ViewPhotographSize(Point3& size) {
  const Scene* scene = GetScene();
  const SceneBackPicture* picture = scene ? scene->Document().GetBackPicture() : nullptr;
  if (picture == nullptr) return false;
  size = picture->GetSize();
  return std::isfinite(size.x) && std::isfinite(size.z);
}

View::PictureSizeQuery gViewPhotographSize = &ViewPhotographSize;

uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A string-table text with its two "%d" replaced by the numbers, in order.
QString FormatCounts(QString format, int first, int second) {
  for (int value : {first, second}) {
    const qsizetype at = format.indexOf(QLatin1String("%d"));
    if (at < 0) break;
    format.replace(at, 2, QString::number(value));
  }
  return format;
}


QWidget* MessageOwner(QWidget* fallback) {
  if (App* app = App::Get()) {
    if (app->MainWindow() != nullptr) return app->MainWindow();
  }
  return fallback;
}

// The frame's wait cursor for one scope.
using WaitCursorScope = outputscopes::WaitCursor;

// While a picture pass renders: the design's terrain is printed, the
// device is in picture mode with the text resolution of the picture's
// aspect ratio and, for the coverage pass, the settings' high-resolution
// flag is on. Everything is put back when the scope ends, on every path.
class PicturePassScope {
 public:
  PicturePassScope(Device& device, float aspect, bool highResFlag) : device_(device) {
    settings_ = GetSettings();
    if (settings_ != nullptr) {
      printTerrain_ = settings_->printTerrain;
      settings_->printTerrain = true;
      highRes_ = settings_->renderingHighRes;
      if (highResFlag) settings_->renderingHighRes = true;
    }
    device_.SetPictureOutput(true);
    device_.SetTextResolution(static_cast<int>(std::lround(kPictureTextDpiPerAspect * aspect)));
  }
  ~PicturePassScope() {
    if (settings_ != nullptr && settings_ == GetSettings()) {
      settings_->printTerrain = printTerrain_;
      settings_->renderingHighRes = highRes_;
    }
    device_.SetPictureOutput(false);
    device_.SetTextResolution(kScreenTextDpi);
  }
  PicturePassScope(const PicturePassScope&) = delete;
  PicturePassScope& operator=(const PicturePassScope&) = delete;

 private:
  Device& device_;
  Settings* settings_ = nullptr;
  bool printTerrain_ = true;
  bool highRes_ = false;
};

// Sharper textures for the whole rendering (not during a walkthrough, whose
// frames keep their own sampling): the mip-map bias of the first samplers.
class LodBiasScope {
 public:
  explicit LodBiasScope(Device& device)
      : device_(device), active_(!GetAppServices()->IsWalkthroughRunning()) {
    if (!active_) return;
    for (int sampler = 0; sampler < kBiasedSamplers; ++sampler) {
      device_.SetSamplerState(sampler, kSampMipMapLodBias, FloatBits(kPictureLodBias));
    }
  }
  ~LodBiasScope() {
    if (!active_) return;
    for (int sampler = 0; sampler < kBiasedSamplers; ++sampler) {
      device_.SetSamplerState(sampler, kSampMipMapLodBias, FloatBits(0.0f));
    }
  }
  LodBiasScope(const LodBiasScope&) = delete;
  LodBiasScope& operator=(const LodBiasScope&) = delete;

 private:
  Device& device_;
  bool active_;
};

uint32_t* Row(DeviceTexture& surface, int y) {
  return reinterpret_cast<uint32_t*>(surface.MutableBits(0) +
                                     static_cast<size_t>(y) * surface.Pitch(0));
}

const uint32_t* Row(const DeviceTexture& surface, int y) {
  return reinterpret_cast<const uint32_t*>(surface.Bits(0) +
                                           static_cast<size_t>(y) * surface.Pitch(0));
}

// Adds red, green and blue of every pixel to the buffer's three floats.
void AccumulateSurfacePixels(std::vector<float>& buffer, const DeviceTexture& surface, int width,
                             int height) {
  float* sum = buffer.data();
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = Row(surface, y);
    for (int x = 0; x < width; ++x, sum += 3) {
      const uint32_t pixel = row[x];
      sum[0] += static_cast<float>((pixel >> 16) & 0xFF);
      sum[1] += static_cast<float>((pixel >> 8) & 0xFF);
      sum[2] += static_cast<float>(pixel & 0xFF);
    }
  }
}

// Writes the buffer times the scale back into the pixels' colour bytes,
// rounded to the nearest level: a colour that every pass rendered alike
// comes back unchanged.
void StoreSurfacePixels(DeviceTexture& surface, const std::vector<float>& buffer, float scale,
                        int width, int height) {
  const float* sum = buffer.data();
  auto level = [scale](float value) {
    const long rounded = std::lround(value * scale);
    return static_cast<uint32_t>(std::clamp(rounded, 0L, 255L));
  };
  for (int y = 0; y < height; ++y) {
    uint32_t* row = Row(surface, y);
    for (int x = 0; x < width; ++x, sum += 3) {
      row[x] =
          (row[x] & 0xFF000000u) | (level(sum[0]) << 16) | (level(sum[1]) << 8) | level(sum[2]);
    }
  }
}

// Every colour byte through the table.
void ApplyGammaTable(DeviceTexture& surface, const uint8_t* table, int width, int height) {
  for (int y = 0; y < height; ++y) {
    uint32_t* row = Row(surface, y);
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      row[x] = (pixel & 0xFF000000u) | (uint32_t{table[(pixel >> 16) & 0xFF]} << 16) |
               (uint32_t{table[(pixel >> 8) & 0xFF]} << 8) | table[pixel & 0xFF];
    }
  }
}

// The colour picture with alpha from the coverage mask: 0 where the mask
// shows the magenta clear colour, 255 elsewhere, then softened once.
QImage ApplyCoverageMask(const DeviceTexture& colour, const DeviceTexture& mask, int width,
                         int height) {
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = Row(colour, y);
    const uint32_t* key = Row(mask, y);
    uint32_t* out = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const bool clear = (key[x] & 0x00FFFFFFu) == kMaskKeyColour;
      out[x] = (in[x] & 0x00FFFFFFu) | (clear ? 0u : 0xFF000000u);
    }
  }
  // One pass of the 1 2 1 blur over the alpha of every interior pixel.
  BlurAlphaChannel(reinterpret_cast<uint32_t*>(picture.bits()), width, height, 1, 0,
                   static_cast<int>(picture.bytesPerLine() / 4));
  return picture;
}

// The picture of a file for printing: any picture format the program reads
// (TGA through its own reader), in grey when asked. Null when unreadable.
QImage LoadPrintPicture(const QString& path, bool grey) {
  QImage picture;
  {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.read(&picture);
  }
  if (picture.isNull() && path.endsWith(QLatin1String(".tga"), Qt::CaseInsensitive)) {
    QFile file(path);
    // A true-colour picture of the largest accepted size, with room for
    // its header, colour map and footer.
    constexpr qint64 kMaxTgaBytes = kMaxPictureTexels * 4 + (1 << 20);
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxTgaBytes) {
      if (!ReadTga(file.readAll(), picture)) picture = QImage();
    }
  }
  if (picture.isNull()) return picture;
  return grey ? picture.convertToFormat(QImage::Format_Grayscale8)
              : picture.convertToFormat(QImage::Format_RGB32);
}

// The message of a picture that could not be written: the cause when the
// writer knows it, else the general one (in use, or the disk full).
int WriteErrorId(platform::FileErrorCause cause) {
  switch (cause) {
    case platform::FileErrorCause::kReadOnly: return kIdErrorReadOnly;
    case platform::FileErrorCause::kBadPath: return kIdErrorBadPath;
    case platform::FileErrorCause::kDiskFull:
    case platform::FileErrorCause::kNoPermission:
    case platform::FileErrorCause::kReadOnlyFileSystem:
      return platform::WriteErrorMessageId(cause);
    default: return kIdErrorWriting;
  }
}

}  // namespace

// ---- Sample offsets.

const std::vector<Point2>& HighResSampleOffsets() {
  static const std::vector<Point2> offsets = [] {
    std::vector<Point2> points{Point2(0.0f, 0.0f)};
    const uint32_t savedSeed = GetRandomSeed();
    SetRandomSeed(0);
    const float minimum = kSampleSpacing * kSampleSpacing;
    for (int i = 0; i < kSampleCandidates; ++i) {
      const float x = Random(0.0f, 1.0f);
      const float y = Random(0.0f, 1.0f);
      const bool spaced = std::all_of(points.begin(), points.end(), [&](const Point2& p) {
        const float dx = p.x - x, dy = p.y - y;
        return dx * dx + dy * dy >= minimum;
      });
      if (spaced) points.emplace_back(x, y);
    }
    SetRandomSeed(savedSeed);
    for (Point2& p : points) {
      p.x -= 0.5f;
      p.y -= 0.5f;
    }
    points.front() = Point2(0.0f, 0.0f);
    return points;
  }();
  return offsets;
}

// ---- High-resolution pictures.

QImage View::RenderHighRes(int width, int height, int quality, ProgressDlg* dialog, bool alpha,
                           bool gamma, int style) {
  Device* device = GetDevice();
  if (device == nullptr) return QImage();

  // The largest target the card makes.
  const int limit = std::max(device->GetMaxRenderTargetSize(0), kMinPictureSide);
  // A movie renders each of its frames here: they are not logged one by one.
  const Scene* scene = GetScene();
  if (scene == nullptr || !scene->Walkthrough().IsRecordingMovie()) {
    AppLog("Rendering high-res: width=%d, height=%d, render target=%d", width, height, limit);
  }

  // The requested size (at least 32, and no larger than a picture can be)
  // and the rendered size, fitted into the target with the same aspect.
  width = std::clamp(width, kMinPictureSide, kMaxPictureSide);
  height = std::clamp(height, kMinPictureSide, kMaxPictureSide);
  const float requestedRatio = static_cast<float>(width) / static_cast<float>(height);
  int renderWidth = width;
  int renderHeight = height;
  if (height >= width) {
    ClampResolutionByScale(&renderWidth, &renderHeight, requestedRatio, kMinPictureSide, limit);
  } else {
    ClampResolution(&renderWidth, &renderHeight, requestedRatio, kMinPictureSide, limit);
  }
  // Super-sampling while both sides stay within a third of the target.
  if (quality == 2 && renderWidth <= limit / 3 && renderHeight <= limit / 3) {
    renderWidth *= 2;
    renderHeight *= 2;
  }
  const float aspect = static_cast<float>(renderWidth) / static_cast<float>(renderHeight);

  // The camera of the view with a projection of the rendered aspect.
  const Camera camera = camera_;
  Matrix4 projection;
  const bool perspective = activeSlot_ == kSlotPerspective;
  if (perspective) {
    MakePerspectiveMatrix(projection, PerspectiveFovRadians(), aspect, kPerspNear, kPerspFar);
  } else {
    MakeOrthoMatrix(projection, slots_[activeSlot_].eye.y, aspect, kOrthoNear, kOrthoFar);
  }

  LodBiasScope bias(*device);

  const std::vector<Point2>& offsets = HighResSampleOffsets();
  const int offsetCount = static_cast<int>(offsets.size());
  int passes = 1;
  if (quality == 1) passes = std::max(offsetCount / 2, 1);
  if (quality >= 2) passes = offsetCount;
  if (dialog != nullptr) dialog->SetRange(passes);

  OffscreenRequest request;
  request.view = camera.View();
  request.width = renderWidth;
  request.height = renderHeight;
  request.aspect = aspect;
  // The picture's background is the view's: what the scene leaves
  // undrawn shows as it does on the screen.
  request.clearColour = Viewport::kClearColour;
  request.draw = [](RenderContext& context) {
    if (Scene* scene = GetScene()) scene->Render(context);
  };

  // The projection's offset terms: the third row of a perspective matrix,
  // the fourth of an orthographic one.
  const int offsetRow = perspective ? 2 : 3;
  // The photo edition shifts the samples against the photograph's size;
  // without a photograph every sample sees the same picture.
  const bool photo = IsPhotoEdition();
  Point3 photograph(0.0f, 0.0f, 0.0f);
  if (photo && gViewPhotographSize != nullptr && !gViewPhotographSize(photograph)) {
    photograph = Point3(0.0f, 0.0f, 0.0f);
  }
  std::vector<float> buffer;
  if (passes > 1) buffer.assign(static_cast<size_t>(renderWidth) * renderHeight * 3, 0.0f);
  DeviceTexturePtr surface;
  for (int pass = 1; pass <= passes; ++pass) {
    if (dialog != nullptr) {
      dialog->SetMessage(FormatCounts(platform::LoadString(kIdRenderingSection), pass, passes));
      dialog->SetPos(pass);
      dialog->PumpMessages();
    }
    const Point2& offset = offsets[static_cast<size_t>(pass - 1)];
    request.projection = projection;
    if (photo) {
      // The photo edition moves the camera instead, by the sample's share
      // of a pixel of the photograph, in every view.
      request.view = camera.View();
      request.view(3, 0) -= offset.x * photograph.x / static_cast<float>(renderWidth);
      request.view(3, 1) += offset.y * photograph.z / static_cast<float>(renderHeight);
    } else {
      request.projection(offsetRow, 0) -= offset.x * 2.0f / static_cast<float>(renderWidth);
      request.projection(offsetRow, 1) += offset.y * 2.0f / static_cast<float>(renderHeight);
    }
    {
      PicturePassScope scope(*device, aspect, false);
      device->RenderOffscreen(request, &surface);
    }
    if (!surface) {
      AppLog("Render to surface failed (w=%d, h=%d)", renderWidth, renderHeight);
      return QImage();
    }
    if (passes > 1) AccumulateSurfacePixels(buffer, *surface, renderWidth, renderHeight);
    if (dialog != nullptr && dialog->IsCanceled()) {
      AppLog("Rendering high-res canceled");
      return QImage();
    }
  }
  // What follows (the style's mask, the coverage pass) sees the scene
  // through the unjittered camera.
  request.view = camera.View();
  if (passes > 1) {
    StoreSurfacePixels(*surface, buffer, 1.0f / static_cast<float>(passes), renderWidth,
                       renderHeight);
    buffer = std::vector<float>();
  }
  if (gamma && device->GammaTable() != nullptr) {
    ApplyGammaTable(*surface, device->GammaTable(), renderWidth, renderHeight);
  }
  if (style != 0) {
    // The painted picture style, on the rendered and averaged picture
    // before it is brought to the requested size; its mask render sees the
    // scene through the same camera and (unjittered) projection.
    constexpr int kIdApplyingStyle = 6700;  // "Applying render style..."
    if (dialog != nullptr) {
      dialog->SetMessage(platform::LoadString(kIdApplyingStyle));
      dialog->PumpMessages();
    }
    HiResRenderTarget record(renderWidth, renderHeight, style);
    RenderStyleScene styleScene;
    styleScene.view = request.view;
    styleScene.projection = projection;
    styleScene.draw = request.draw;
    bool skyShown = true;
    styleScene.showSky = [&skyShown](bool show) {
      Skybox* sky = GetSceneSkybox();
      if (sky == nullptr) return;
      if (!show) skyShown = sky->IsVisible();
      sky->SetVisible(show && skyShown);
    };
    ApplyRenderStyle(record, styleScene, *surface);
    record.ReleaseSurface();
  }

  QImage picture;
  if (alpha) {
    // What was drawn at all: the scene once more over magenta.
    OffscreenRequest maskRequest = request;
    maskRequest.projection = projection;
    maskRequest.clearColour = kMaskClearColour;
    DeviceTexturePtr mask;
    {
      PicturePassScope scope(*device, aspect, true);
      device->RenderOffscreen(maskRequest, &mask);
    }
    if (!mask) {
      AppLog("Render to surface failed (w=%d, h=%d)", renderWidth, renderHeight);
      return QImage();
    }
    picture = ApplyCoverageMask(*surface, *mask, renderWidth, renderHeight);
  } else {
    picture = surface->LevelImage(0);
  }
  surface.reset();
  if (picture.isNull()) return picture;

  // The requested size: point sampling when nothing shrinks, else the
  // triangle filter.
  if (picture.width() == width && picture.height() == height) return picture;
  const bool shrinks = width < picture.width() || height < picture.height();
  return ScaleImage(picture, width, height, shrinks ? kImageFilterTriangle : kImageFilterPoint);
}

QImage View::RenderToTexture(int outWidth, int outHeight, int renderWidth, int renderHeight,
                             int quality, ProgressDlg* dialog) {
  QImage picture = RenderHighRes(renderWidth, renderHeight, quality, dialog, false, false, 0);
  if (picture.isNull()) return picture;
  if (dialog != nullptr && dialog->IsCanceled()) return QImage();
  if (outWidth == renderWidth && outHeight == renderHeight) return picture;
  if (outWidth <= 0 || outHeight <= 0 || outWidth > kMaxPictureSide ||
      outHeight > kMaxPictureSide) {
    return QImage();
  }
  QImage scaled = ScaleImage(picture, outWidth, outHeight, kImageFilterTriangle);
  if (scaled.isNull()) return scaled;
  // A picture without alpha.
  return scaled.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

// ---- Screenshots.

bool View::TakeScreenshot(const QString& requestedPath) {
  Device* device = GetDevice();
  // The scene knows whether its walkthrough runs.
  const Scene* scene = GetScene();
  const bool walkthrough = (scene != nullptr && scene->IsWalkthroughRunning()) ||
                           GetAppServices()->IsWalkthroughRunning();
  // The picture takes the shape of what the device presents.
  ScreenRect presented = device != nullptr ? device->GetViewportRect() : ScreenRect();
  if ((presented.Width() <= 0 || presented.Height() <= 0) && GetViewport() != nullptr) {
    presented = GetViewport()->GetClientRect();
  }
  const float aspect = presented.Width() > 0 && presented.Height() > 0
                           ? static_cast<float>(presented.Width()) /
                                 static_cast<float>(presented.Height())
                           : 1.0f;
  // A full-screen device shows the dialogs in a window.
  const bool wasFullscreen = device != nullptr && device->IsFullscreen();
  if (wasFullscreen) device->SetFullscreen(false);

  QString path = requestedPath;
  if (path.isEmpty()) {
    // Asked for the file, size and quality (and in the walkthrough the
    // style); OK stores them in the settings read below.
    QWidget* owner = QWidget::mouseGrabber() ? QWidget::mouseGrabber()->window() : window();
    std::unique_ptr<RenderToFileDlg> dialog;
    if (walkthrough) {
      dialog = std::make_unique<RenderScreenShotDlg>(owner, aspect, QString());
    } else {
      dialog = std::make_unique<RenderToFileDlg>(owner, aspect, QString());
    }
    if (dialog->exec() == QDialog::Accepted) path = dialog->GetFileName();
  }

  bool canceled = false;
  bool failed = false;
  platform::FileErrorCause cause = platform::FileErrorCause::kInUse;
  if (!path.isEmpty()) {
    // TGA files keep what was not drawn transparent.
    const bool tga = path.endsWith(QLatin1String(".tga"), Qt::CaseInsensitive);
    const Settings* settings = GetSettings();
    const QSize size = settings ? settings->renderToFileRes : QSize(1024, 1024);
    const int quality = settings ? settings->renderToFileQuality : 2;
    const bool gamma = settings ? settings->gamma : true;
    const int style = settings && walkthrough ? settings->renderToFileStyle : 0;

    ProgressDlg dialog(window());
    dialog.Show(platform::LoadString(kIdRendering), &canceled);
    WaitCursorScope wait;
    const QImage picture =
        RenderHighRes(size.width(), size.height(), quality, &dialog, tga, gamma, style);
    if (canceled) {
      AppLog("Screen shot canceled by user");
    } else {
      dialog.SetMessage(platform::LoadString(kIdWriting));
      dialog.PumpMessages();
      DeviceTexturePtr surface;
      if (!picture.isNull()) surface = DeviceTexture::FromImage(picture, tga, kPoolScratch);
      if (surface && SaveImageFile(path, *surface, 0, 0, 0, &cause)) {
        AppLog("Screen shot written successfully to %s", path.toUtf8().constData());
      } else {
        AppLog("Error writing screen shot");
        failed = true;
      }
    }
  } else {
    canceled = true;
  }
  if (failed) ShowErrorMessage(WriteErrorId(cause), path, MessageOwner(window()));

  if (wasFullscreen && device == GetDevice()) {
    device->SetFullscreen(true);
    if (App* app = App::Get()) app->Render();
  }
  return !canceled && !failed;
}

// ---- The design file's thumbnail.

void View::WriteThumbnail(PersistStream& stream) {
  QImage picture;
  const Scene* scene = GetScene();
  const Object* terrain = scene ? scene->GetTerrain() : nullptr;
  if (IsPhotoEdition() && terrain != nullptr) {
    // The photo edition's thumbnail shows the whole lot, the photograph,
    // whatever the view shows now; the camera comes back afterwards.
    const CameraSlot kept = slots_[activeSlot_];
    const ScreenRect frame(0, 0, kThumbnailSide, kThumbnailSide);
    ZoomToBox(terrain->GetBounds(), true, &frame);
    picture = RenderToTexture(kThumbnailSide, kThumbnailSide, kThumbnailRenderSide,
                              kThumbnailRenderSide, 0, nullptr);
    slots_[activeSlot_].eye = kept.eye;
    slots_[activeSlot_].target = kept.target;
    UpdateTransforms();
  } else {
    picture = RenderToTexture(kThumbnailSide, kThumbnailSide, kThumbnailRenderSide,
                              kThumbnailRenderSide, 0, nullptr);
  }
  if (picture.isNull()) return;
  // The bytes of a BMP file of the picture.
  DynMemStream bitmap;
  if (!WriteBitmapStream(bitmap, picture.convertToFormat(QImage::Format_RGB888), nullptr)) return;
  stream.WriteRaw(QStringLiteral("[Thumbnail]"), QStringView());
  stream.WriteBlob(bitmap.Data(), bitmap.GetSize());
}

// ---- Printing.

QRect View::PrintPictureRect(const QSize& picture, const QSize& page) {
  if (picture.width() <= 0 || picture.height() <= 0 || page.width() <= 0 || page.height() <= 0) {
    return QRect();
  }
  // The full width, or the full height when the height would not fit.
  int64_t width = page.width();
  int64_t height =
      std::llround(static_cast<double>(page.width()) * picture.height() / picture.width());
  if (height > page.height()) {
    height = page.height();
    width = std::llround(static_cast<double>(page.height()) * picture.width() / picture.height());
  }
  width = std::clamp<int64_t>(width, 1, page.width());
  height = std::clamp<int64_t>(height, 1, page.height());
  return QRect(static_cast<int>((page.width() - width) / 2),
               static_cast<int>((page.height() - height) / 2), static_cast<int>(width),
               static_cast<int>(height));
}

void View::PrintPicture(const QString& path) {
  if (GetScene() == nullptr || GetAppServices()->IsWalkthroughRunning() || path.isEmpty() ||
      !printPicture_.isNull()) {
    return;
  }
  const Settings* settings = GetSettings();
  printPicture_ = LoadPrintPicture(path, settings != nullptr && settings->printBW);
  if (printPicture_.isNull()) {
    ShowErrorMessage(kIdErrorReading, path, MessageOwner(window()));
    return;
  }

  // One page: the printer dialog decides, then the picture is scaled onto
  // the printable page.
  QPrinter printer(QPrinter::HighResolution);
  printer.setFromTo(1, 1);
  QPrintDialog dialog(&printer, window());
  dialog.setMinMax(1, 1);
  if (dialog.exec() == QDialog::Accepted) {
    QPainter painter;
    if (painter.begin(&printer)) {
      const QRect target =
          PrintPictureRect(printPicture_.size(), QSize(printer.width(), printer.height()));
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      painter.drawImage(target, printPicture_);
      painter.end();
    } else {
      AppLog("Printing %s failed", path.toUtf8().constData());
    }
  }
  printPicture_ = QImage();
}

View::PictureSizeQuery View::SetPictureSizeQuery(PictureSizeQuery query) {
  const PictureSizeQuery previous = gViewPhotographSize == &ViewPhotographSize ? nullptr : gViewPhotographSize;
  gViewPhotographSize = query ? query : &ViewPhotographSize;
  return previous;
}

bool View::ExportPlanToFile(const QString& path, int slot) {
  const Scene* scene = GetScene();
  const Object* terrain = scene ? scene->GetTerrain() : nullptr;
  if (terrain == nullptr || path.isEmpty()) return false;
  // Straight above the middle of the lot, as high as the lot is deep: the
  // plan shows twice the height, the lot's whole depth.
  const Point3 size = terrain->GetBounds().Size();
  const Point3 eye(size.x * 0.5f, size.z * 0.5f, size.z * 0.5f);
  const Point3 target(size.x * 0.5f, 0.0f, size.z * 0.5f);
  // The guard puts the previous camera back on every path.
  const ViewHistoryGuard camera(this, slot, eye, target, false, kExportPlanHistoryTag);
  UpdateTransforms();
  return TakeScreenshot(path);
}

bool View::ExportToFile(const QString& path, int slot) {
  const PrintPlanToFile what(window(), slot);
  return PrintToFile(what, path, nullptr, true);
}

bool View::RenderPlanToFile(const QString& path, int pageArgument) {
  return ExportToFile(path, pageArgument == kSlotTopDown ? kSlotTopDown : kSlotPlan);
}
