/*
 * Draws the title row of a property panel and stacks the controls of its groups from top to
 * bottom. A click on a group's header reaches OnCommand, which flips the open state through
 * SetOpenAndLayout: the state is stored, written to the profile if the group has a key, and the
 * panel is asked to lay itself out. A group's own Layout turns that state into child visibility,
 * positions and the group's height, so changing the state alone moves no child. Title and group
 * both paint into an image first and copy it to the screen in one step.
 */
#include "ui/uigroup.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "core/classes.h"
#include "core/scene.h"
#include "platform/profile.h"
#include "ui/bitmap.h"
#include "ui/button.h"
#include "ui/propdlg.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"

namespace {

const QString kSettingsSection = QStringLiteral("Settings");

QWidget* ParentWidgetOf(UIControl* parent) { return parent ? parent->GetWnd() : nullptr; }

// The class's toolbar icon on the skin background, or null when it has
// none.
std::unique_ptr<Bitmap> ClassIcon(int classId) {
  // A new bitmap is made on each call and belongs to the caller, so even a mere test for an icon
  // builds one and drops it again.
  return GetSkinPainter()->MakeCommandBitmap(ClassNameOf(classId), 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// UITitle

UITitle::UITitle(PropDlg* panel, int32_t id, const UIRect& rect, const QString& title,
                 int classId, bool withHelpButton)
    : QWidget(ParentWidgetOf(panel)), UIControl(panel, id), title_(title), classId_(classId),
      font_(TitleFont()) {
  hide();
  const UiMetrics& metrics = GetUiMetrics();
  const int textHeight = QFontMetrics(font_).height();
  // A font 18 pixels high gives max(18, 30) + 6 = 36, one of 34 pixels gives 40.
  const int height = std::max(textHeight, 30) + 6;
  setGeometry(rect.left, rect.top, rect.Width(), height);
  SetWindowText(title);

  if (withHelpButton) {
    const SkinPainter* skin = GetSkinPainter();
    const int buttonHeight = skin->GetSmallButtonHeight();
    const int right = width() - 3;
    const int left = right - metrics.DialogX(14);
    // Centred in the part above the bottom band: with a height of 36 and a button of 15 the top is
    // (36 - 3 - 15) / 2 = 9.
    const int top = (height - kBandHeight - buttonHeight) / 2;
    helpButton_ = new Button(false, true);
    helpButton_->Create(this, QRect(left, top, right - left, buttonHeight), kHelpButtonId,
                        QStringLiteral("?"));
    helpButton_->SetCommandSink([this](int command) { OnCommand(command); });
  }
  show();
}

UITitle::~UITitle() = default;

QFont UITitle::TitleFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(12);
  font.setWeight(QFont::Thin);
  return font;
}

bool UITitle::HasIcon() const { return ClassIcon(classId_) != nullptr; }

bool UITitle::ShowsIcon() const {
  if (!HasIcon()) return false;
  const int textWidth = QFontMetrics(font_).horizontalAdvance(title_);
  // The text has priority over the icon. At a width of 200, a text of 150 leaves 200 - 2 - 150 -
  // 32 = 16 and the icon stays; a text of 167 leaves -1 and the icon is dropped.
  return width() - 2 - textWidth - kIconWidth >= 0;
}

int UITitle::TextLeft() const {
  // Must give the same start as x in paintEvent, which works it out for itself.
  return ShowsIcon() ? GetUiMetrics().DialogX(2) + kIconWidth : 2;
}

void UITitle::OnCommand(int id) {
  if (id != kHelpButtonId) return;
  Scene* scene = GetScene();
  if (scene && !GetAppServices()->IsWalkthroughRunning()) scene->Tools().ShowContextHelp();
}

void UITitle::paintEvent(QPaintEvent*) {
  const SkinPainter* skin = GetSkinPainter();
  // The inner block ends the buffer's painter before the finished image is drawn onto the widget.
  QImage buffer(size(), QImage::Format_RGB32);
  {
    QPainter painter(&buffer);
    skin->FillBackground(painter, buffer.rect());
    const int textBottom = height() - kBandHeight;
    int x = 2;
    const std::unique_ptr<Bitmap> icon = ClassIcon(classId_);
    const int textWidth = QFontMetrics(font_).horizontalAdvance(title_);
    // The same test as in ShowsIcon, repeated here because the bitmap is already at hand. Change
    // both together, or ShowsIcon and TextLeft will no longer describe what is painted.
    if (icon && width() - 2 - textWidth - kIconWidth >= 0) {
      painter.drawImage(QPoint(0, (textBottom - kIconHeight) / 2), icon->Image());
      x = GetUiMetrics().DialogX(2) + kIconWidth;
    }
    painter.setFont(font_);
    painter.setPen(skin->Colour(SkinColour::kPanelTitle));
    // One line, centred vertically, '&' drawn as it is.
    painter.drawText(QRect(x, 0, std::max(0, width() - x), textBottom),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
    skin->CreateDibSection(painter, QRect(0, textBottom, width(), kBandHeight),
                           SkinPainter::kPanelBottomShade);
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), buffer);
}

// ---------------------------------------------------------------------------
// UIGroup

UIGroup::UIGroup(PropDlg* panel, int32_t id, const UIRect& rect, const QString& caption,
                 bool foldable, bool open, const QString& keySuffix)
    : QWidget(ParentWidgetOf(panel)), UIControl(panel, id), caption_(caption),
      open_(open || !foldable), foldable_(foldable) {
  const UiMetrics& metrics = GetUiMetrics();
  const int headerHeight = GetSkinPainter()->GetSmallButtonHeight();
  setGeometry(rect.left, rect.top, rect.Width(), metrics.DialogY(2) + headerHeight);
  SetWindowText(caption);
  // Without a header, header_ stays null and profileKey_ empty; SetOpen and Layout rely on this.
  if (!foldable_) return;

  // The header: small faces, the pressed face while open.
  header_ = new Toggle(false, true);
  const int margin = metrics.DialogX(3);
  // The header carries the group's own id, which is what OnCommand compares against.
  header_->Create(this, QRect(margin, 0, std::max(0, width() - 2 * margin), headerHeight), id,
                  caption, true);
  header_->SetCommandSink([this](int command) { OnCommand(command); });
  if (!keySuffix.isEmpty()) {
    profileKey_ = QStringLiteral("UIGroup_") + caption + QLatin1Char('_') + keySuffix;
    // A stored state wins over the open argument, which only serves as the default. Groups with
    // equal caption and suffix share one entry: "Light" and "main" give "UIGroup_Light_main"
    // wherever they are used.
    open_ = platform::GetProfile().GetProfileInt(kSettingsSection, profileKey_, open ? 1 : 0) != 0;
  }
  header_->SetChecked(open_);
}

UIGroup::~UIGroup() = default;

// Leaves the children as they are until the next Layout, so several groups can be set before one
// layout pass.
void UIGroup::SetOpen(bool open) {
  if (!foldable_) return;
  open_ = open;
  if (header_) header_->SetChecked(open);
  if (!profileKey_.isEmpty()) {
    platform::GetProfile().WriteProfileInt(kSettingsSection, profileKey_, open ? 1 : 0);
  }
}

void UIGroup::SetOpenAndLayout(bool open) {
  if (!foldable_) return;
  SetOpen(open);
  PropDlg* panel = GetPanel();
  if (!panel) return;
  panel->SetRememberedGroup(this);
  panel->Layout();
}

QWidget* UIGroup::GetParentWnd() {
  return GetParent() ? GetParent()->GetWnd() : parentWidget();
}

bool UIGroup::OnCommand(int id) {
  // A foreign id is left to others; the group's own id counts as handled even when the group can't
  // fold.
  if (id != GetId()) return false;
  if (foldable_) SetOpenAndLayout(!open_);
  return true;
}

void UIGroup::Layout() {
  const UiMetrics& metrics = GetUiMetrics();
  // Visibility is settled for all children first, also when closed, since the stacking below runs
  // only for an open group.
  for (UIControl* child : GetChildren()) {
    if (QWidget* widget = child->GetWnd()) widget->setVisible(open_ && !child->IsHidden());
  }
  int running = header_ ? header_->height() : 0;
  if (open_) {
    running += metrics.DialogY(2);
    for (UIControl* child : GetChildren()) {
      QWidget* widget = child->GetWnd();
      if (child->IsHidden() || !widget) continue;
      int dx = 0;
      int dy = 0;
      child->GetLayoutOffset(dx, dy);
      widget->move(metrics.DialogX(3) + dx, running + dy);
      // dy counts towards the running height, so a child can step back beside the previous one.
      // With a gap of 4 and rows of 16, a first row at 22 moves running to 42; a child with dy -20
      // lands at 22 again, and running becomes 42 - 20 + 4 + 16 = 42.
      running += dy + metrics.DialogY(2) + widget->height();
    }
  }
  // A closed group shrinks to its header, or to nothing when it has none.
  resize(width(), running);
  update();
}

void UIGroup::OnButton(int32_t id) {
  if (GetParent()) GetParent()->OnButton(id);
}

void UIGroup::Enable(bool on) { setEnabled(on); }

bool UIGroup::IsEnabled() { return isEnabled(); }

void UIGroup::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_RGB32);
  {
    QPainter painter(&buffer);
    const SkinPainter* skin = GetSkinPainter();
    skin->FillBackground(painter, buffer.rect());
    if (foldable_ && open_) {
      // The header sits on the frame's top edge.
      const int top = skin->GetSmallButtonHeight() / 2;
      painter.setPen(QPen(skin->Colour(SkinColour::kGroupFrame), 1));
      painter.setBrush(Qt::NoBrush);
      // A one-pixel outline reaches one pixel past the rectangle's size, hence the - 1. With a
      // header of 18 and a group height of 80, top is 9 and the lower line falls on 9 + 70 = 79,
      // the last pixel row.
      painter.drawRect(QRect(0, top, width() - 1, height() - 1 - top));
    }
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), buffer);
}
