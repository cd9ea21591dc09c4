#pragma once
// Preview windows: the 112 x 112 preview of one library item (texture,
// model, style or plan symbol) inside a skin frame. The window names the
// item in a small tooltip, lights up while the pointer is over it and hands
// clicks to its parent (which opens a picker for another item): a left or
// right click becomes a press of that button on the parent at the centre of
// this window.
//
// The subclasses differ only in which kind of preview they ask the preview
// manager for; the wizard style windows also open the content browser on
// their style folder when clicked.
//
// A window in static mode shows its picture only: no tooltip, no hover
// highlight, no clicks passed on.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/previewmgr.h"

class QLabel;
class QTimer;

// The plain tooltip of a preview window: black text on white in the UI
// font, one tool over a rectangle of its owner.
class SmallToolTip : public QWidget {
 public:
  SmallToolTip();
  ~SmallToolTip() override;

  // Attaches the tooltip to its owner (the tip itself is a top-level
  // window). False without an owner.
  bool Create(QWidget* owner);
  QWidget* Owner() const { return owner_; }

  // The one tool: its text over the rectangle (owner coordinates).
  void AddTool(const QString& text, const QRect& rect);
  void DelTool();
  bool HasTool() const { return hasTool_; }
  const QString& ToolText() const { return text_; }
  const QRect& ToolRect() const { return rect_; }

  // The owner's mouse events: a move over the tool shows the tip below the
  // pointer, a press or a move off the tool hides it.
  void RelayEvent(QEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* owner_ = nullptr;
  QString text_;
  QRect rect_;
  bool hasTool_ = false;
};

class PreviewWindow : public QWidget {
 public:
  // The frame styles: 0 a small frame (86 x 86, picture 76 x 76), 1 a large
  // frame with the item's base name below the picture, 2 a large frame.
  explicit PreviewWindow(int frameStyle = 2);
  ~PreviewWindow() override;

  // A visible child of the parent at the point, sized by the frame style,
  // with the UI font; unless static, the tooltip and the hover timer.
  bool Create(QWidget* parent, const QPoint& topLeft, int id, bool staticMode = false);
  // The same in the given rectangle.
  bool CreateExact(QWidget* parent, const QRect& rect, int id, bool staticMode = false);
  // Takes the place of a placeholder widget of a form, which is hidden and
  // disabled; the id is the placeholder's control id.
  bool CreateAtItem(QWidget* placeholder, int id, bool staticMode = false);

  // The frame picture's size: pickers lay themselves out by it.
  QSize GetFrameSize() const;

  // Shows the item (stored or real path; empty: none). The same name again
  // in any letter case changes nothing.
  virtual void SetItem(const QString& name);
  const QString& GetItem() const { return name_; }

  int GetId() const { return id_; }
  int FrameStyle() const { return frameStyle_; }
  bool IsStaticMode() const { return staticMode_; }
  bool IsHovering() const { return hover_; }
  const QRect& PictureRect() const { return pictureRect_; }
  const QRect& LabelRect() const { return labelRect_; }
  const QString& ToolTipText() const { return toolTipText_; }
  SmallToolTip* GetToolTip() const { return toolTip_.get(); }
  // The handle of the preview shown (a null handle: none).
  const PreviewBitmap& Preview() const { return preview_; }

  // The window's face as it is painted (the frame image's size).
  QImage DrawFace() const;

  // One pass of the hover tracking (the timer runs it every 100 ms): the
  // pointer is over the window when it lies inside it and hover is allowed
  // (IsHoverAllowed).
  void UpdateHover();
  // Takes the hover state (a disabled or static window never turns it on)
  // and redraws when it changed.
  void TrackHover(bool pointerOver);

  // How a window learns whether the item's file can be found (the file
  // managers; tests may replace it). Empty: the file managers.
  using FileExistsTest = std::function<bool(const QString& name)>;
  static void SetFileExistsTest(FileExistsTest test);

 protected:
  // Takes a new preview for the name (none for an empty name); the base
  // window asks for none.
  virtual PreviewBitmap RequestPreview(const QString& name);
  // Runs at the end of creation; nothing in the base window.
  virtual void OnCreated() {}
  // The base behaviour of SetItem: the name, the tooltip text, a redraw.
  // False when the name was the current one.
  bool SetItemBase(const QString& name);
  void SetPreview(PreviewBitmap preview) { preview_ = std::move(preview); }

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool CreateCommon(QWidget* parent, const QRect& rect, int id, bool staticMode);
  void ForwardClick(QMouseEvent* event);

  PreviewBitmap preview_;
  QImage frameImage_;
  QRect pictureRect_;
  QRect labelRect_;
  QString name_;
  std::unique_ptr<SmallToolTip> toolTip_;
  QString toolTipText_;
  int frameStyle_ = 2;
  int id_ = 0;
  bool hover_ = false;
  bool staticMode_ = false;
  QTimer* timer_ = nullptr;
};

// The item-kind windows: each asks the preview manager for its kind of
// preview whenever the item changes.
class ItemPreviewWindow : public PreviewWindow {
 public:
  ItemPreviewWindow(PreviewMgr::Kind kind, int frameStyle);
  void SetItem(const QString& name) override;
  PreviewMgr::Kind ItemKind() const { return kind_; }

 protected:
  PreviewBitmap RequestPreview(const QString& name) override;

 private:
  PreviewMgr::Kind kind_;
};

class ModelWindow : public ItemPreviewWindow {
 public:
  explicit ModelWindow(int frameStyle = 2)
      : ItemPreviewWindow(PreviewMgr::Kind::kModel, frameStyle) {}
};

class SymbolWindow : public ItemPreviewWindow {
 public:
  explicit SymbolWindow(int frameStyle = 2)
      : ItemPreviewWindow(PreviewMgr::Kind::kSymbol, frameStyle) {}
};

class StyleWindow : public ItemPreviewWindow {
 public:
  explicit StyleWindow(int frameStyle = 2)
      : ItemPreviewWindow(PreviewMgr::Kind::kStyle, frameStyle) {}
};

// Texture names are made relative first (a real path and its stored form
// are the same item).
class TextureWindow : public ItemPreviewWindow {
 public:
  explicit TextureWindow(int frameStyle = 2)
      : ItemPreviewWindow(PreviewMgr::Kind::kTexture, frameStyle) {}
  void SetItem(const QString& name) override;
};

// The style windows of the library wizards: a left click opens the content
// browser on the window's style folder (style files only) with the current
// item selected; an item chosen with OK is shown.
class WizardStyleWindow : public StyleWindow {
 public:
  // The browser: the folder, its title, the current item; answers the item
  // chosen, or an empty text when it was cancelled. Empty: no browser in
  // this build (the click does nothing).
  using BrowseFunction =
      std::function<QString(const QString& folder, const QString& title, const QString& current)>;
  static void SetBrowseFunction(BrowseFunction browse);
  // The same with the browser's context id: the class id of the styles'
  // objects, under which the browser keeps what it remembers for this
  // kind of style. Taken in place of the plain one when set.
  using ContextBrowseFunction = std::function<QString(
      const QString& folder, const QString& title, const QString& current, int contextId)>;
  static void SetContextBrowseFunction(ContextBrowseFunction browse);

  WizardStyleWindow(const QString& folder, int titleStringId, int styleClassId,
                    int frameStyle = 2);
  const QString& StyleFolder() const { return folder_; }
  int TitleStringId() const { return titleId_; }
  int StyleClassId() const { return classId_; }

  // What a left click runs.
  void Browse();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString folder_;
  int titleId_ = 0;
  int classId_ = 0;
};

class AccentStyle : public WizardStyleWindow {
 public:
  explicit AccentStyle(int frameStyle = 2);
};
class DeckType : public WizardStyleWindow {
 public:
  explicit DeckType(int frameStyle = 2);
};
class HouseStyle : public WizardStyleWindow {
 public:
  explicit HouseStyle(int frameStyle = 2);
};
class PondStyle : public WizardStyleWindow {
 public:
  explicit PondStyle(int frameStyle = 2);
};
class FenceStyle : public WizardStyleWindow {
 public:
  explicit FenceStyle(int frameStyle = 2);
};
class PoolStyle : public WizardStyleWindow {
 public:
  explicit PoolStyle(int frameStyle = 2);
};
