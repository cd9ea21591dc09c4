// The main window's plain bars: a line of text, rows of 32-pixel command
// buttons and a text button, used until the skinned controls are given
// through AppWinParts. The default docking puts a panel at the canvas's
// top-right corner.
#include <QMouseEvent>
#include <QPainter>
#include <map>

#include "piceditor/window/appwin.h"
#include "piceditor/window/canvaswidget.h"
#include "piceditor/window/commandtarget.h"

namespace dantrel {
namespace {

constexpr int kPlainBarButton = 32;
constexpr int kPlainBarSeparator = 8;

class PlainHelpBar : public QWidget, public AppWinHelpBar {
 public:
  explicit PlainHelpBar(QWidget* parent) : QWidget(parent) {}
  QWidget* Widget() override { return this; }
  void SetText(const QString& text) override {
    text_ = text;
    update();
  }
  QString Text() const override { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
  }

 private:
  QString text_;
};

class PlainToolBar : public QWidget, public AppWinToolBar {
 public:
  PlainToolBar(QWidget* parent, bool horizontal, const std::vector<AppToolButton>& buttons)
      : QWidget(parent) {
    int at = 0;
    for (const AppToolButton& button : buttons) {
      const int length = button.command ? kPlainBarButton : kPlainBarSeparator;
      if (button.command) {
        slots_.push_back({button.command, horizontal ? QRect(at, 0, length, kPlainBarButton)
                                                     : QRect(0, at, kPlainBarButton, length)});
        enabled_[button.command] = true;
      }
      at += length;
    }
    size_ = horizontal ? QSize(at, kPlainBarButton) : QSize(kPlainBarButton, at);
    resize(size_);
  }
  QWidget* Widget() override { return this; }
  QSize BarSize() const override { return size_; }
  void ClearStates() override {
    checked_.clear();
    update();
  }
  void SetChecked(int command, bool checked) override {
    if (!enabled_.count(command)) return;
    checked_[command] = checked;
    update();
  }
  bool IsChecked(int command) const override {
    const auto it = checked_.find(command);
    return it != checked_.end() && it->second;
  }
  void SetCommandEnabled(int command, bool enabled) override {
    const auto it = enabled_.find(command);
    if (it == enabled_.end()) return;
    it->second = enabled;
    update();
  }
  bool IsCommandEnabled(int command) const override {
    const auto it = enabled_.find(command);
    return it != enabled_.end() && it->second;
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    for (const Slot& slot : slots_) {
      if (slot.rect.contains(event->position().toPoint()) && IsCommandEnabled(slot.command)) {
        SendCommand(this, slot.command);
        return;
      }
    }
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (const Slot& slot : slots_) {
      painter.setPen(IsCommandEnabled(slot.command) ? Qt::black : Qt::gray);
      if (IsChecked(slot.command)) painter.fillRect(slot.rect.adjusted(1, 1, -1, -1), Qt::white);
      painter.drawRect(slot.rect.adjusted(1, 1, -2, -2));
    }
  }

 private:
  struct Slot {
    int command;
    QRect rect;
  };
  QSize size_;
  std::vector<Slot> slots_;
  std::map<int, bool> enabled_;
  std::map<int, bool> checked_;
};

class PlainOptionsButton : public QWidget, public AppWinOptionsButton {
 public:
  PlainOptionsButton(QWidget* parent, const QString& text, int command)
      : QWidget(parent), text_(text), command_(command) {}
  QWidget* Widget() override { return this; }
  void SetPicture(int index) override { picture_ = index; }
  int Picture() const override { return picture_; }
  void SetPressed(bool pressed) override {
    pressed_ = pressed;
    update();
  }
  bool IsPressed() const override { return pressed_; }

 protected:
  void mousePressEvent(QMouseEvent*) override { SendCommand(this, command_); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(isEnabled() ? Qt::black : Qt::gray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect().translated(pressed_ ? QPoint(2, 2) : QPoint()), Qt::AlignCenter,
                     text_);
  }

 private:
  QString text_;
  int command_;
  int picture_ = -1;
  bool pressed_ = false;
};

// The panel's top-right corner at the canvas's top-right corner.
void PlainDockPanel(QWidget* panel) {
  auto* window = dynamic_cast<AppWin*>(panel->parentWidget());
  if (!window || !window->Canvas()) return;
  const CanvasWidget* canvas = window->Canvas();
  const QPoint corner = canvas->mapToGlobal(QPoint(canvas->width(), 0));
  panel->move(corner.x() - panel->frameGeometry().width(), corner.y());
}

}  // namespace

AppWinParts AppWinParts::Defaults() {
  AppWinParts parts;
  parts.helpBar = [](QWidget* parent) { return std::make_unique<PlainHelpBar>(parent); };
  parts.toolBar = [](QWidget* parent, bool horizontal, const std::vector<AppToolButton>& buttons) {
    return std::make_unique<PlainToolBar>(parent, horizontal, buttons);
  };
  parts.optionsButton = [](QWidget* parent, const QString& text, int command) {
    return std::make_unique<PlainOptionsButton>(parent, text, command);
  };
  parts.dockPanel = PlainDockPanel;
  return parts;
}

}  // namespace dantrel
