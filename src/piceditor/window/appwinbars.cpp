// The main window's default parts: the skinned help bar, the two tool bars
// built from the shared button strips, and the Options button.
#include <QApplication>
#include <QString>
#include <map>
#include <memory>

#include "piceditor/dialogs/commanddialogs.h"
#include "piceditor/image/image.h"
#include "piceditor/window/apphelp.h"
#include "piceditor/window/appwin.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"
#include "piceditor/window/toolbar.h"

namespace dantrel {
namespace {

// The tool bars' pictures: button frames and their mask, icons and their mask.
constexpr int kAppBarsFrameId = 2061;
constexpr int kAppBarsFrameMaskId = 2060;
constexpr int kAppBarsIconsId = 2063;
constexpr int kAppBarsIconMaskId = 2062;
constexpr int kAppBarsButtonWidth = 32;

// The four images are loaded once in Defaults and then only read. View gives out pointers into
// this object, so they hold only as long as the object does; the functions made in Defaults keep
// it alive with a shared_ptr.
struct AppBarsStrips {
  Image frame;
  Image frameMask;
  Image icons;
  Image iconMask;

  // An image that is null goes out as a null pointer, so the receiver has to test only the pointer
  // and is never handed an empty picture.
  ToolBarStrips View() const {
    ToolBarStrips strips;
    strips.frame = !frame.IsNull() ? &frame : nullptr;
    strips.frameMask = !frameMask.IsNull() ? &frameMask : nullptr;
    strips.icons = !icons.IsNull() ? &icons : nullptr;
    strips.iconMask = !iconMask.IsNull() ? &iconMask : nullptr;
    return strips;
  }
};

// The wrapper deletes its widget although the widget also has a Qt parent. It must therefore go
// before that parent, which would otherwise delete the child and leave bar_ dangling. AppWin keeps
// the order by itself: its unique_ptr members are destroyed before its QMainWindow base.
class AppBarsHelpBar : public AppWinHelpBar {
 public:
  explicit AppBarsHelpBar(QWidget* parent) : bar_(new HelpBar(parent)) {}
  ~AppBarsHelpBar() override { delete bar_; }
  QWidget* Widget() override { return bar_; }
  void SetText(const QString& text) override { bar_->SetText(text); }
  QString Text() const override { return bar_->Text(); }

 private:
  HelpBar* bar_;
};

// A button's state is one value: -1 disabled, 1 down (checked), 0 normal.
class AppBarsToolBar : public AppWinToolBar {
 public:
  AppBarsToolBar(QWidget* parent, bool horizontal, const std::vector<AppToolButton>& buttons,
                 const AppBarsStrips& strips, const EditorSkin* skin) {
    std::vector<ToolBarItem> items;
    for (const AppToolButton& button : buttons) {
      // A separator gets no entry in commands_, so the state calls below pass over it. Two buttons
      // with the same command would share one entry and one state.
      if (button.command == 0) {
        items.push_back({-1, -1, 0});
      } else {
        items.push_back({button.command, button.picture, button.help});
        commands_[button.command] = {};
      }
    }
    // The bar takes the opposite flag, hence !horizontal. This class keeps no share of the strips:
    // the images stay alive through the toolBar function that Defaults made, so that function has
    // to outlast the bar.
    bar_ = new ToolBar(parent, items, strips.View(), kAppBarsButtonWidth, !horizontal,
                       QPoint(0, 0), -1, skin);
  }
  ~AppBarsToolBar() override { delete bar_; }
  QWidget* Widget() override { return bar_; }
  QSize BarSize() const override { return bar_->size(); }
  // The default state is unchecked and enabled, so this also enables buttons that were disabled. A
  // caller that wants them grey must disable them again afterwards.
  void ClearStates() override {
    for (auto& [command, state] : commands_) state = {};
    bar_->ResetButtonStates();
  }
  // Commands that are not on this bar are ignored, so a caller can send the same state to both
  // bars without asking which one has the button.
  void SetChecked(int command, bool checked) override {
    const auto it = commands_.find(command);
    if (it == commands_.end()) return;
    it->second.checked = checked;
    Apply(command, it->second);
  }
  bool IsChecked(int command) const override {
    const auto it = commands_.find(command);
    return it != commands_.end() && it->second.checked;
  }
  // The check mark survives disabling: a checked button that is disabled is drawn with -1 while
  // IsChecked stays true, and enabling it again brings back 1.
  void SetCommandEnabled(int command, bool enabled) override {
    const auto it = commands_.find(command);
    if (it == commands_.end()) return;
    it->second.enabled = enabled;
    Apply(command, it->second);
  }
  bool IsCommandEnabled(int command) const override {
    const auto it = commands_.find(command);
    return it != commands_.end() && it->second.enabled;
  }

 private:
  struct State {
    bool checked = false;
    bool enabled = true;
  };
  // The bar knows one value per button, so the two flags are folded here and disabled wins over
  // checked.
  void Apply(int command, const State& state) {
    bar_->SetButtonState(command, !state.enabled ? -1 : state.checked ? 1 : 0);
  }

  ToolBar* bar_;
  std::map<int, State> commands_;
};

// Holds its own share of the strips because SetPicture passes the addresses of two of the images
// to the button.
class AppBarsOptionsButton : public AppWinOptionsButton {
 public:
  AppBarsOptionsButton(QWidget* parent, const QString& text, int command,
                       std::shared_ptr<const AppBarsStrips> strips)
      : button_(new OptionsButton()), strips_(std::move(strips)) {
    // Only the size counts here; the window's layout gives the button its place.
    button_->Create(parent, QRect(0, 0, AppWin::kOptionsWidth, AppWin::kOptionsHeight), command,
                    text);
  }
  ~AppBarsOptionsButton() override { delete button_; }
  QWidget* Widget() override { return button_; }
  void SetPicture(int index) override {
    button_->SetPicture(index, &strips_->icons, &strips_->iconMask);
  }
  int Picture() const override { return button_->Picture(); }
  void SetPressed(bool pressed) override {
    button_->SetState(pressed ? OptionsButton::kDown : OptionsButton::kNormal);
  }
  bool IsPressed() const override { return button_->State() == OptionsButton::kDown; }

 private:
  OptionsButton* button_;
  std::shared_ptr<const AppBarsStrips> strips_;
};

}  // namespace

// Each function builds a new part on every call, so the window can rebuild its bars at will. The
// skin is captured as a plain pointer and must outlive the functions and the bars they make. The
// message, savePicture and openPicture functions are left empty here.
AppWinParts AppWinParts::Defaults(const QString& pictureFolder, const EditorSkin* skin) {
  // Read once, shared by both bars and every rebuild.
  auto strips = std::make_shared<AppBarsStrips>();
  strips->frame.LoadFile(EditorSkin::PicturePath(pictureFolder, kAppBarsFrameId));
  strips->frameMask.LoadFile(EditorSkin::PicturePath(pictureFolder, kAppBarsFrameMaskId));
  strips->icons.LoadFile(EditorSkin::PicturePath(pictureFolder, kAppBarsIconsId));
  strips->iconMask.LoadFile(EditorSkin::PicturePath(pictureFolder, kAppBarsIconMaskId));

  AppWinParts parts;
  parts.helpBar = [](QWidget* parent) { return std::make_unique<AppBarsHelpBar>(parent); };
  parts.toolBar = [strips, skin](QWidget* parent, bool horizontal,
                                 const std::vector<AppToolButton>& buttons) {
    return std::make_unique<AppBarsToolBar>(parent, horizontal, buttons, *strips, skin);
  };
  parts.optionsButton = [strips](QWidget* parent, const QString& text, int command) {
    return std::make_unique<AppBarsOptionsButton>(parent, text, command, strips);
  };
  // The filter dialogs are asked first; only a command they turn down with false goes on to the
  // picture dialogs.
  parts.commandDialog = [](int command, AppWin* owner) {
    if (!RunFilterDialog(command, owner)) RunPictureDialog(command, owner);
  };
  // The signature carries no owner, so the window active at the moment of the call becomes the
  // dialog's parent.
  parts.resizePicture = [](int* width, int* height) {
    return RunResizeDialog(width, height, QApplication::activeWindow());
  };
  parts.help = [](int view, int topic) { ShowEditorHelp(view, topic); };
  parts.optionsPanel = [](int toolClass, AppWin* owner) {
    return CreateOptionsPanel(toolClass, owner);
  };
  return parts;
}

}  // namespace dantrel
