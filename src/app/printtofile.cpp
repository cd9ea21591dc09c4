/*
 * Fills one large picture in memory from a grid of off-screen renders and then saves it under the
 * given path. PrintToFile first settles the picture's size, since that fixes the design units per
 * pixel, the grid and the line resolution. It then aims one reused render request at each section
 * in turn and copies the result into place. The cancelled flag runs through all of this: the
 * progress dialog or a failed callout refresh sets it, and it ends the section loop and skips the
 * write. The picture maker is static state, so a replacement stays in force until it is set again.
 */
#include "app/printtofile.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "app/appwin.h"
#include "app/outputscopes.h"
#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "objects/plan/cad3dlabel.h"
#include "platform/stringtable.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/picturefile.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/texturefile.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace printtofile_detail {

constexpr int kIdRenderingSection = 6179;  // "Rendering section %d of %d..."
constexpr int kIdWriting = 6181;           // "Writing..."
constexpr int kIdErrorWriting = 6172;      // "Error writing %s. ..."
constexpr int kIdRendering = 6201;         // "Rendering..."
constexpr int kSection = 512;
// Offset from a section's corner to its camera centre, in picture pixels; PrintToFile multiplies
// it by k to get design units.
constexpr float kSectionHalf = 256.5f;
constexpr int kSmallestLongSide = 1024;
constexpr int kHistoryTag = 1044;
// The resolution of the photo edition's written pictures.
constexpr int kPhotoFileDpi = 72;

// A function-local static, made on first use. An empty maker means the default allocation in
// MakePicture.
ExportPictureMaker& Maker() {
  static ExportPictureMaker maker;
  return maker;
}

std::shared_ptr<DeviceTexture> MakePicture(int width, int height) {
  if (const ExportPictureMaker& maker = Maker()) return maker(width, height);
  // The format takes 4 bytes a pixel, which CopySection relies on in its offsets and row lengths.
  return DeviceTexture::Create(width, height, 1, kFormatX8R8G8B8, kPoolScratch);
}

QWidget* MainWindowOr(QWidget* fallback) {
  if (App* app = App::Get()) {
    if (app->MainWindow() != nullptr) return app->MainWindow();
  }
  return fallback;
}

// Copies the top-left width x height pixels of the section into the
// picture at (x, y).
void CopySection(const DeviceTexture& section, DeviceTexture& picture, int x, int y, int width,
                 int height) {
  const uint8_t* in = section.Bits(0);
  uint8_t* out = picture.MutableBits(0);
  if (!in || !out) return;
  // The last column and row usually reach past the picture, so the copy is cut there. With a
  // picture 2730 wide, the section at x = 2560 copies min(512, 170) = 170 pixels a row. Only the
  // right and bottom edges are cut, so x and y must not be negative.
  width = std::min({width, section.Width(0), picture.Width(0) - x});
  height = std::min({height, section.Height(0), picture.Height(0) - y});
  if (width <= 0 || height <= 0) return;
  for (int row = 0; row < height; ++row) {
    // Rows are found by each texture's own pitch, as a row in memory may be longer than its
    // pixels.
    std::memcpy(out + static_cast<size_t>(y + row) * picture.Pitch(0) + static_cast<size_t>(x) * 4,
                in + static_cast<size_t>(row) * section.Pitch(0), static_cast<size_t>(width) * 4);
  }
}

}  // namespace printtofile_detail

PrintPlanToFile::~PrintPlanToFile() = default;

int ExportLongSide(int quality) {
  if (quality == 0) return 2048;
  if (quality == 1) return 4096;
  return 8192;
}

QSize ExportPictureSize(float aspect, int longSide) {
  // Written as a negated test so that NaN is caught along with zero and negative aspects; all of
  // them give a square.
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
  int width = longSide;
  int height = longSide;
  if (aspect >= 1.0f) {
    height = std::max(static_cast<int>(std::lround(longSide / static_cast<double>(aspect))), 1);
  } else {
    width = std::max(static_cast<int>(std::lround(static_cast<double>(aspect) * longSide)), 1);
  }
  // An aspect of 2/3 at 4096 gives 2730.67, rounded to 2731 and then lowered to 2730. A width of 1
  // stays, as lowering it would leave nothing.
  if (width % 2 != 0 && width > 1) width -= 1;
  return QSize(width, height);
}

// Keeps line widths in proportion to the picture: 2048 gives 300, 4096 gives 600 and 8192 gives
// 1200.
int ExportLineResolution(int longSide) { return longSide * 600 / 4096; }

// The fraction is dropped: 4096 pixels over a width of 25 is 163.84, so 163. An unusable width or
// a result above a million gives 0, which also keeps the cast within int.
int ExportFileDpi(int fileWidth, float drawingWidth) {
  if (!(drawingWidth > 0.0f) || !std::isfinite(drawingWidth)) return 0;
  const double dpi = fileWidth / static_cast<double>(drawingWidth);
  if (!(dpi >= 0.0) || dpi > 1.0e6) return 0;
  return static_cast<int>(dpi);
}

ExportPictureMaker SetExportPictureMaker(ExportPictureMaker maker) {
  // The old maker is moved out before the new one is assigned, so a caller can hand the returned
  // value back later to restore it.
  ExportPictureMaker previous = std::move(printtofile_detail::Maker());
  printtofile_detail::Maker() = std::move(maker);
  return previous;
}

bool PrintToFile(const PrintPlanToFile& what, const QString& path, ProgressDlg* dialog,
                 bool refreshCallouts) {
  using namespace printtofile_detail;
  const Settings* settings = GetSettings();
  Device* device = GetDevice();
  // This early failure returns false without a message box, as does running out of sizes below;
  // the box at the end is only for a failed write.
  if (!settings || !device || path.isEmpty()) return false;

  // The destination: the largest size that can be had.
  float aspect = settings->drawingSize.x / settings->drawingSize.y;
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
  int longSide = ExportLongSide(settings->renderToFileQuality);
  QSize size;
  std::shared_ptr<DeviceTexture> picture;
  // From 8192 this tries 8192, 4096, 2048 and 1024, then gives up. longSide keeps the size that
  // worked, and the line resolution is later taken from it rather than from the quality setting.
  while (longSide >= kSmallestLongSide) {
    size = ExportPictureSize(aspect, longSide);
    picture = MakePicture(size.width(), size.height());
    if (picture) break;
    AppLog("Attempt to create dest texture %dx%d failed. Reducing size and trying again.",
           size.width(), size.height());
    longSide /= 2;
  }
  if (!picture) {
    AppLog("PrintToFile: error creating texture.");
    return false;
  }

  const Point2 extent = settings->GetDrawingExtent();
  // Design units per picture pixel, used for both axes. An extent 40 high on 2048 rows gives about
  // 0.0195.
  const float k = extent.y / static_cast<float>(size.height());
  // Rounded up so that a partial section at the edge is still rendered: 2730 pixels need 6
  // columns.
  const int columns = (size.width() + kSection - 1) / kSection;
  const int rows = (size.height() + kSection - 1) / kSection;
  const int sections = columns * rows;
  // Any slot other than the top-down one is exported as a plan.
  const bool plan = what.slot != View::kSlotTopDown;
  const int slot = plan ? View::kSlotPlan : View::kSlotTopDown;
  QWidget* owner = what.owner;

  // Declared outside the block because the dialog made inside it keeps a pointer to this flag.
  bool cancelled = false;
  bool written = false;
  {
    outputscopes::CameraScope camera(GetView(), slot, kHistoryTag);
    std::unique_ptr<ProgressDlg> own;
    if (!dialog) {
      own = std::make_unique<ProgressDlg>(owner);
      // Show clears the flag it is given, so it has to run before the callout refresh, which may
      // set it.
      own->Show(platform::LoadString(kIdRendering), &cancelled);
      dialog = own.get();
    }
    outputscopes::WaitCursor wait;
    if (plan && refreshCallouts && !Cad3DLabel::RenderAllViews()) cancelled = true;
    outputscopes::ObjectsPrinting objects;
    if (plan && !cancelled) objects.Begin();

    const int lineResolution = ExportLineResolution(longSide);
    const float half = kSectionHalf * k;
    OffscreenRequest request;
    request.width = kSection;
    request.height = kSection;
    request.aspect = 1.0f;
    request.clearColour = Viewport::kClearColour;
    request.draw = [](RenderContext& context) {
      if (Scene* scene = GetScene()) scene->Render(context);
    };
    // The projection is the same for every section; only the view matrix changes in the loop.
    MakeOrthoMatrix(request.projection, half, 1.0f, View::kOrthoNear, View::kOrthoFar);
    int done = 0;
    for (int y = 0; y < size.height() && !cancelled; y += kSection) {
      for (int x = 0; x < size.width(); x += kSection) {
        dialog->SetRange(sections);
        // The bar counts finished sections and the text the current one: the first shows position
        // 0 and "1 of N".
        dialog->SetPos(done++);
        dialog->SetMessage(outputscopes::FormatNumbers(
            platform::LoadString(kIdRenderingSection), {done, sections}));
        dialog->PumpMessages();
        // A dialog passed in by the caller was not given this flag, so its own state is asked as
        // well. The break leaves only the inner loop; setting the flag stops the outer one.
        if (cancelled || dialog->IsCanceled()) {
          cancelled = true;
          break;
        }
        const float centreX = (static_cast<float>(x) + kSectionHalf) * k;
        // Picture rows run down while z runs up, so y is taken from the far end of the extent.
        // With 40 units on 2048 rows, row 0 centres at about z = 34.99.
        const float centreZ = extent.y - (static_cast<float>(y) + kSectionHalf) * k;
        // The camera looks along the y axis, so y cannot serve as its up direction; +z is given
        // instead, which puts larger z at the top.
        MakeLookAtMatrix(request.view, Point3(centreX, half, centreZ),
                         Point3(centreX, 0.0f, centreZ), Point3(0.0f, 0.0f, 1.0f));
        DeviceTexturePtr section;
        {
          outputscopes::RenderScope scope(*device, lineResolution);
          device->RenderOffscreen(request, &section);
        }
        // A section that did not render is left out; the export goes on.
        if (section) CopySection(*section, *picture, x, y, kSection, kSection);
      }
    }
    objects.End();

    if (!cancelled) {
      dialog->SetPos(done);
      dialog->SetMessage(platform::LoadString(kIdWriting));
      dialog->PumpMessages();
      // A damaged design's file size is kept to what a picture can be.
      QSize fileSize = settings->renderToFileRes;
      if (fileSize.width() <= 0 || fileSize.height() <= 0 ||
          fileSize.width() > kMaxPictureSide || fileSize.height() > kMaxPictureSide) {
        AppLog("PrintToFile: file size %dx%d is out of range; writing %dx%d", fileSize.width(),
               fileSize.height(), size.width(), size.height());
        // With no file size set, the resolution below is worked out from the picture's own width.
        fileSize = QSize(0, 0);
      }
      // Hortane Photo writes its pictures at 72 dots per inch whatever the
      // drawing's size.
      const int dpi = IsPhotoEdition()
                          ? kPhotoFileDpi
                          : ExportFileDpi(fileSize.width() > 0 ? fileSize.width() : size.width(),
                                          settings->drawingSize.x);
      written = SaveImageFile(path, *picture, fileSize.width(), fileSize.height(), dpi);
    }
    // Frees the large picture before the message box can appear.
    picture.reset();
  }
  // Outside the block, so the export's own progress dialog is gone and has enabled its owner
  // again. A cancelled export shows no error.
  if (!cancelled && !written) ShowErrorMessage(kIdErrorWriting, path, MainWindowOr(owner));
  return written;
}
