/*
 * Paints a welcome screen and turns mouse positions into dialog results. One area number, 0 to 6,
 * ties the parts together: it picks the text rectangle, the string, the hot rectangle and, for the
 * choices, the value handed to done(). TrackMouse keeps the area under the pointer in hover_,
 * which PaintContent reads to underline it; ClickAt acts on the area hit. The option to show the
 * dialog at startup lives in the settings, or in the profile while there are none, and is read
 * afresh on each paint.
 */
#include "app/welcomedlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "app/app.h"
#include "app/appwin.h"
#include "app/helpcommands.h"
#include "app/settings.h"
#include "app/welcomemenu.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "ui/bitmap.h"
#include "util/edition.h"

namespace {

constexpr int kFirstText = 9214;  // "Start a New Design" ... "Show these options at startup"
constexpr int kUnderlineOffset = 19;
const QPoint kTickAt(392, 458);

// The text rectangles (left, top, right, bottom) of the seven areas.
constexpr std::array<std::array<int, 4>, IntroDlg::kAreaCount> kTextRects = {{
    {233, 138, 542, 163},
    {233, 187, 542, 212},
    {233, 236, 542, 261},
    {233, 285, 542, 310},
    {233, 334, 542, 359},
    {233, 383, 542, 408},
    {408, 451, 577, 476},
}};

bool ShowIntroOn() {
  if (Settings* settings = GetSettings()) return settings->showIntro;
  // A profile without the entry counts as on, through the default of 1.
  return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                              QStringLiteral("ShowIntro"), 1) != 0;
}

void ToggleShowIntro() {
  const bool on = !ShowIntroOn();
  if (Settings* settings = GetSettings()) {
    settings->SetShowIntro(on);
  } else {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("ShowIntro"),
                                           on ? 1 : 0);
  }
}

// The tick without its picture file.
QImage PlainTick() {
  QImage picture(12, 12, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels; cleared to transparent, it lets the background show
  // around the stroke.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 110, 40), 2));
  p.drawPolyline(QPolygon({QPoint(1, 6), QPoint(4, 10), QPoint(11, 1)}));
  return picture;
}

// The welcome menu's side of the dialog.
class WelcomeDialog : public WelcomeMenu::IntroDialog {
 public:
  explicit WelcomeDialog(AppWin& frame) : frame_(frame) {}
  int Exec() override {
    IntroDlg dialog(&frame_);
    return dialog.exec();
  }

 private:
  AppWin& frame_;
};

}  // namespace

IntroDlg::IntroDlg(QWidget* parent)
    : PictureDialog(parent, kHelpTopic, kBackgroundPicture, QSize(kWidth, kHeight),
                    QRect(563, 3, 14, 14), QRect(231, 458, 105, 10)) {
  setObjectName(QStringLiteral("IntroDlg"));
  if (App* app = App::Get()) {
    setWindowTitle(app->DisplayName());
    tutorials_ = app->TutorialsWebsite();
  }
  tick_ = LoadResourceImageTransparent(kTickPicture);
  if (tick_.isNull()) tick_ = PlainTick();
}

IntroDlg::~IntroDlg() = default;

QRect IntroDlg::GetTextRect(int area) {
  if (area < 0 || area >= kAreaCount) return QRect();
  if (area == kPhotoEditionArea && IsPhotoEdition()) return QRect();
  const auto& r = kTextRects[size_t(area)];
  // The table's right and bottom lie just outside the area, while QRect's corners are inclusive,
  // hence the 1 taken off: area 0 spans x 233 to 541 and is 309 wide.
  return QRect(QPoint(r[0], r[1]), QPoint(r[2] - 1, r[3] - 1));
}

QSize IntroDlg::TemplateUnits() { return QSize(334, IsPhotoEdition() ? 229 : 258); }

QRect IntroDlg::GetHotRect(int area) {
  const QRect text = GetTextRect(area);
  if (text.isNull()) return QRect();
  if (area == kShowIntroArea) return text.adjusted(-18, 0, 0, 0);
  return text.adjusted(-68, -14, 0, 14);
}

int IntroDlg::HitTest(const QPoint& point) {
  // The rectangles overlap; the sample design is looked at first.
  for (int area : {2, 0, 1, 3, 4, 5, 6}) {
    // The first match wins: (300, 224) lies in both area 1, which reaches down to y 225, and area
    // 2, which begins at y 222, and gives 2. An empty rectangle contains no point, so an absent
    // area is never hit.
    if (GetHotRect(area).contains(point)) return area;
  }
  return -1;
}

void IntroDlg::TrackMouse(const QPoint& point) {
  const int old = hover_;
  hover_ = HitTest(point);
  if (hover_ != old) {
    // Only the two areas whose underline changes are repainted; update() just queues the paint,
    // which then runs with the new hover_ value.
    if (old >= 0) update(GetHotRect(old));
    if (hover_ >= 0) update(GetHotRect(hover_));
  }
  PictureDialog::TrackMouse(point);
}

void IntroDlg::ClickAt(const QPoint& point) {
  if (GetCloseBox().contains(point)) {
    done(kClosed);
    return;
  }
  const int area = HitTest(point);
  hover_ = area;
  switch (area) {
    case WelcomeMenu::kNewDesign:
    case WelcomeMenu::kOpenDesign:
    case WelcomeMenu::kOpenSample:
    case WelcomeMenu::kNewWithWizard:
    case WelcomeMenu::kDesignOverPhoto:
      // The area number itself becomes the dialog's result, so the Choice values must stay equal
      // to the area numbers.
      done(area);
      break;
    case kTutorialsArea:
      // Nothing without a configured address; the dialog stays.
      if (!tutorials_.isEmpty()) HelpCommands::OpenWebAddress(tutorials_);
      break;
    case kShowIntroArea:
      ToggleShowIntro();
      update();
      break;
    default:
      break;
  }
}

void IntroDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ClickAt(event->position().toPoint());
    return;
  }
  PictureDialog::mousePressEvent(event);
}

// QDialog's own accept would end with 1 and its reject with 0, which are also area numbers.
void IntroDlg::accept() { done(kClosed); }

void IntroDlg::reject() { done(kClosed); }

void IntroDlg::PaintContent(QPainter& p) {
  p.setFont(TextFont());
  p.setPen(Qt::black);
  const QFontMetrics metrics(TextFont());
  for (int area : {0, 1, 2, 3, 4, 6, 5}) {
    const QRect rect = GetTextRect(area);
    if (rect.isNull()) continue;
    const QString text = platform::LoadString(kFirstText + area);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (area == hover_) {
      // The line is as long as the text but stops at the edge of its rectangle.
      const int width = std::min(metrics.horizontalAdvance(text), rect.width());
      p.fillRect(QRect(rect.left(), rect.top() + kUnderlineOffset, width, 1), Qt::black);
    }
  }
  if (ShowIntroOn()) p.drawImage(kTickAt, tick_);
}

std::unique_ptr<WelcomeMenu::IntroDialog> MakeWelcomeDialog(AppWin& frame) {
  return std::make_unique<WelcomeDialog>(frame);
}
