#pragma once
// The base of the editor's dialogs and of its floating tool-option panels.
//
// GlassDialog fades in over its duration (200 ms unless told otherwise) when
// the desktop fades its menus, paints the skin's raised box over the
// scheme's background pattern (lined up with the main window's) with the
// controls' shared skin (ControlSkin, editorcontrols.h), routes its
// controls' commands (1 OK, 2 Cancel, 9 Help) and slider notices, and on OK
// first takes the focus from the edit box being typed in, so that its entry
// is committed before the dialog closes.
//
// Subclasses load and save their controls in DoDataExchange and do their
// set-up in OnInitDialog, ending with GlassDialog::OnInitDialog (which
// starts the fade and loads the controls); it runs once, when the dialog is
// first shown.
//
// OptionsDlg is the modeless panel of the current tool: Enter does nothing,
// Esc and the close box hide it for good (until the options button shows
// it again), and dragged near the canvas view's edges it snaps to them and
// stays docked there when the main window moves or resizes.

#include <QBasicTimer>
#include <QDialog>
#include <QRect>
#include <cstdint>
#include <functional>

#include "piceditor/window/commandtarget.h"

namespace dantrel {

class EditorSettings;

// A field that takes its entry when it loses the focus (the value fields'
// edit boxes). OK asks it directly when the focus can't be moved with a
// focus-out (the dialog's window is not the active one).
class CommitOnLeave {
 public:
  virtual ~CommitOnLeave() = default;
  virtual void CommitEntry() = 0;
};

class GlassDialog : public QDialog, public CommandTarget {
 public:
  // The fade timer's period.
  static constexpr int kFadeTickMs = 10;
  static constexpr int kDefaultFadeMs = 200;
  // Control ids every dialog routes.
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;
  static constexpr int kIdHelp = 9;

  // A negative duration means the default.
  explicit GlassDialog(QWidget* parent = nullptr, int fadeDurationMs = -1);
  ~GlassDialog() override;

  // Whether dialogs fade in: as the desktop does (its menu animation and
  // menu fade both on), or forced either way.
  enum class FadeSwitch { kFollowDesktop, kOn, kOff };
  static void SetFadeSwitch(FadeSwitch fade);
  static bool FadeWanted();

  // The millisecond clock of the fade (a steady clock unless replaced).
  using Clock = std::function<uint32_t()>;
  void SetClock(Clock clock);
  uint32_t Now() const;

  // Loads the controls from the members (save false) or the members from the
  // controls (save true). True unless the exchange failed.
  bool UpdateData(bool save);

  // One step of the fade: the opacity for the time passed since the first
  // tick; the timer stops once the dialog is opaque.
  void FadeStep();
  // The fade timer's tick (the first one starts the clock).
  void OnFadeTimer();
  // The dialog's opacity, 0..255 (only while fading is enabled).
  void SetAlpha(int alpha);

  bool IsFadeEnabled() const { return fadeEnabled_; }
  bool IsFadeTimerRunning() const { return fadeTimer_.isActive(); }
  uint32_t FadeStart() const { return fadeStart_; }
  uint32_t FadeEnd() const { return fadeEnd_; }
  int FadeDuration() const { return fadeDuration_; }

  // ---- CommandTarget -----------------------------------------------------
  // 1 OnOK, 2 OnCancel, 9 OnHelp, anything else OnCommand.
  void OnControlCommand(int id) override;
  // A slider moved: the members take the controls' values.
  void OnSliderChanged(int id) override;

  // Commits the entry being typed, saves the controls and closes with OK.
  virtual void OnOK();
  // Closes with Cancel.
  virtual void OnCancel();
  // Opens the dialog's help topic (nothing by default).
  virtual void OnHelp() {}

  // QDialog's own ways to close (accept, reject, Esc, the close box) go
  // through OnOK and OnCancel.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

 protected:
  // Set-up at the first show; subclasses end theirs with this one.
  virtual void OnInitDialog();
  // Members <-> controls, then the dialog's after-exchange work.
  virtual void DoDataExchange(bool /*save*/) {}
  // Commands of the dialog's own controls.
  virtual void OnCommand(int /*id*/) {}
  // Moves the focus off the field being typed in, so that it takes its
  // entry.
  void CommitFocusedField();

  // Every timer of the dialog; subclasses with timers of their own call this
  // first.
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  uint32_t fadeStart_ = 0;
  uint32_t fadeEnd_ = 0;
  int fadeDuration_;
  QBasicTimer fadeTimer_;
  bool fadeEnabled_ = false;
  bool initialised_ = false;
  Clock clock_;
};

// What an option panel needs of the main window.
class OptionsPanelHost {
 public:
  virtual ~OptionsPanelHost() = default;
  // The canvas view's client area in screen coordinates.
  virtual QRect ViewScreenRect() const = 0;
  // The desktop the panel must stay on, in screen coordinates; by default
  // the whole virtual desktop of the primary screen.
  virtual QRect DesktopRect() const { return DefaultDesktopRect(); }
  static QRect DefaultDesktopRect();
  // Shows the current tool's panel (placed at its remembered position or
  // docked).
  virtual void ShowOptionsPanel() = 0;
  // Remembers the panel's position and destroys it. Called from the panel's
  // own event handlers: the panel must be deleted later (deleteLater), not at
  // once.
  virtual void CloseOptionsPanel() = 0;
};

// Where a panel would go without snapping, and where it was after the
// previous move step, both in screen pixels.
struct PanelTrack {
  bool tracking = false;
  int freeLeft = 0;
  int freeTop = 0;
  int lastLeft = 0;
  int lastTop = 0;
};

// Dock flags.
enum PanelDock { kDockLeft = 1, kDockTop = 2, kDockRight = 4, kDockBottom = 8 };
// How close (less than, in pixels) an edge must come to snap.
constexpr int kPanelSnapDistance = 16;

// The rectangle moved so that flag 1 puts its left edge on the view's left
// edge, otherwise flag 4 its right edge on the view's right edge; flag 2 its
// top on the view's top, otherwise flag 8 its bottom on the view's bottom.
// The size never changes; without flags the rectangle stays as it is.
QRect AlignRectToView(const QRect& view, int flags, const QRect& rect);

// One step of a panel's move with the mouse: the proposed window rectangle
// kept on the desktop (by its free position, which follows the mouse even
// while the panel sits snapped) and snapped to the view's edges within
// kPanelSnapDistance. Returns the rectangle; the dock flags go to *flags.
// An empty desktop (no screen) does not hold the panel.
QRect SnapPanelRect(PanelTrack& track, const QRect& proposed, const QRect& view,
                    const QRect& desktop, int* flags);

class OptionsDlg : public GlassDialog {
 public:
  // The host and the settings must outlive the panel.
  OptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent = nullptr);

  // Whether this panel serves the tool class with that creator id.
  virtual bool IsForTool(int toolClassId) const = 0;
  void OnHelp() override = 0;

  // Enter does nothing in a panel.
  void OnOK() override {}
  // Esc and the close box: options hidden, the main window closes the panel.
  void OnCancel() override;

  // A move step with the proposed window rectangle (screen coordinates):
  // the rectangle the panel takes; the dock flags are stored at once.
  QRect OnMoving(const QRect& proposed);
  // A new move with the mouse begins.
  void OnEnterSizeMove() { track_.tracking = false; }
  // The panel's window rectangle aligned to the view by the stored dock
  // flags becomes its position (moved only when it differs).
  void DockToView();

  const PanelTrack& Track() const { return track_; }
  EditorSettings& Settings() const { return settings_; }
  OptionsPanelHost* Host() const { return host_; }

 protected:
  // The window system moves the panel and only then tells it (there is no
  // notice before the move): each move not made by the panel itself is a
  // move step, and the panel is put back where OnMoving says. A new move
  // begins when the panel is shown, placed by DockToView or activated.
  // Window managers that hold the window during a drag let the snap take
  // effect when the panel is dropped.
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Moves the window (frame) to the point without taking it for a move
  // step.
  void PlaceAt(const QPoint& topLeft);

  OptionsPanelHost* host_;
  EditorSettings& settings_;
  PanelTrack track_;
  bool placing_ = false;
};

}  // namespace dantrel
