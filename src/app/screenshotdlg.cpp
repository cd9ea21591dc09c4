/*
 * Adds a picture style to the export settings dialog and shows the current view in that style. The
 * style number starts from the settings, goes into the list box and comes back through
 * DoDataExchange; from there it goes to the preview or, through StoreSettings, into the settings.
 * The preview dialog renders once, in its constructor, and afterwards only repaints the kept
 * picture.
 */
#include "app/screenshotdlg.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "platform/stringtable.h"
#include "ui/combobox.h"
#include "util/strings.h"

namespace screenshotdlg_detail {

// The wait cursor while the preview renders: the main frame's count when
// there is a frame, else the application's override cursor.
class PreviewWaitCursor {
 public:
  PreviewWaitCursor() : frame_(AppWin::Get()) {
    // The frame found at construction is kept, so the destructor ends the wait on the same side
    // that began it.
    if (frame_ != nullptr) {
      frame_->BeginWait();
    } else {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
  }
  ~PreviewWaitCursor() {
    if (frame_ != nullptr) {
      frame_->EndWait();
    } else {
      QGuiApplication::restoreOverrideCursor();
    }
  }
  PreviewWaitCursor(const PreviewWaitCursor&) = delete;
  PreviewWaitCursor& operator=(const PreviewWaitCursor&) = delete;

 private:
  AppWin* frame_;
};

}  // namespace screenshotdlg_detail

// ---- RenderScreenShotDlg.

RenderScreenShotDlg::RenderScreenShotDlg(QWidget* parent, float aspect, const QString& fileName)
    : RenderToFileDlg(parent, aspect, fileName, kHelpTopic,
                      QStringLiteral("Render Screen Shot Settings")) {
  setObjectName(QStringLiteral("RenderScreenShotDlg"));
  if (const Settings* settings = GetSettings()) {
    // The stored number may lie outside the list: 12 becomes 7 and -1 becomes 0.
    style_ = std::clamp(settings->renderToFileStyle, 0, kStyleCount - 1);
  }

  styleBox_ = new ComboBox;
  styleBox_->SetItems(StyleNames(), style_);
  preview_ = new QPushButton(QStringLiteral("Preview..."), this);
  // Push buttons in a dialog are auto-default in Qt; without this, Enter could open the preview.
  preview_->setAutoDefault(false);
  connect(preview_, &QPushButton::clicked, this, [this] { OnPreview(); });

  QGridLayout* grid = GetGrid();
  // The first row below those the base dialog has filled; label and list share it.
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(QStringLiteral("Render style:"), this), row, 0);
  auto* styleRow = new QHBoxLayout;
  styleRow->addWidget(styleBox_, 1);
  styleRow->addWidget(preview_);
  grid->addLayout(styleRow, row, 1);

  // DoDataExchange names the list by its id alone, so the controls are registered before
  // UpdateData runs.
  SetItem(kStyleId, styleBox_);
  SetItem(kPreviewId, preview_);
  ExchangeOnChange(kStyleId);
  UpdateData(false);
}

RenderScreenShotDlg::~RenderScreenShotDlg() = default;

QStringList RenderScreenShotDlg::StyleNames() {
  QStringList names;
  SplitString(platform::LoadString(kStyleNamesText), names, QLatin1Char(','));
  return names;
}

void RenderScreenShotDlg::OnPreview() {
  // Brings the list's present choice into style_ first, so the preview does not show an older one.
  UpdateData(true);
  ScreenShotPreviewDlg dialog(this, style_);
  dialog.exec();
}

void RenderScreenShotDlg::DoDataExchange(DataExchange& dx) {
  RenderToFileDlg::DoDataExchange(dx);
  ExchangeCombo(dx, kStyleId, style_);
  if (dx.saving) style_ = std::clamp(style_, 0, kStyleCount - 1);
}

void RenderScreenShotDlg::StoreSettings(Settings& settings) {
  RenderToFileDlg::StoreSettings(settings);
  settings.renderToFileStyle = style_;
}

// ---- ScreenShotPreviewDlg.

ScreenShotPreviewDlg::ScreenShotPreviewDlg(QWidget* parent, int style, View* view)
    : BaseDialog(parent, 0), style_(style) {
  setObjectName(QStringLiteral("ScreenShotPreviewDlg"));
  setWindowTitle(QStringLiteral("Screen Shot Preview"));
  // The frame only holds the place; the dialog paints the picture into it.
  frame_ = new QWidget(this);
  // One pixel more on each side for the outline: 482 by 362 around a picture of 480 by 360.
  frame_->setFixedSize(kFrameWidth + 2, kFrameHeight + 2);
  frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  SetItem(kFrameId, frame_);

  if (view == nullptr) view = GetView();
  if (view != nullptr) {
    const Settings* settings = GetSettings();
    // Without settings the preview is rendered with gamma on.
    const bool gamma = settings == nullptr || settings->gamma;
    screenshotdlg_detail::PreviewWaitCursor wait;
    picture_ = view->RenderHighRes(kFrameWidth, kFrameHeight, kPreviewQuality, nullptr, false,
                                   gamma, style_);
  }
}

ScreenShotPreviewDlg::~ScreenShotPreviewDlg() = default;

void ScreenShotPreviewDlg::paintEvent(QPaintEvent* event) {
  BaseDialog::paintEvent(event);
  QPainter painter(this);
  const QRect frame = frame_->geometry();
  if (!picture_.isNull()) {
    // Moved in by one pixel so the outline does not cover the picture's edge.
    painter.drawImage(QRect(frame.topLeft() + QPoint(1, 1), QSize(kFrameWidth, kFrameHeight)),
                      picture_);
  }
  painter.setPen(QPen(QColor(64, 64, 64), 1));
  painter.setBrush(Qt::NoBrush);
  // A one pixel pen draws a rectangle one pixel wider and higher than its size, so 481 by 361 here
  // fills the 482 by 362 frame exactly.
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
}
