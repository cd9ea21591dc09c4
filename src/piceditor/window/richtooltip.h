#pragma once
// Dantrel's rich tooltip: a frameless popup with a bold header, a body, and
// a footer of a picture and a text that carries one link, on a three-colour
// gradient. It belongs to one owner widget and holds tools: a rectangle of
// the owner (or the whole owner) with its texts and looks. When the pointer
// rests on a tool the popup shows below it (beside it for a vertical tool);
// a press on the tool closes it until the pointer leaves the tool.
//
// A click on the footer's link hands the tool's id to the link callback; the
// tool's help key, pressed while its popup is up, hands the tool's code to
// the key callback.
//
// Header and body use the markup of platform/tooltipmarkup.h. The footer holds
// at most one link: text <a msg="NAME">link text</a> text.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/widgets/richtipwindow.h"

namespace dantrel {

using platform::ParseRichToolTipFooter;
using platform::RichToolTipFooter;

class RichToolTip : public platform::RichTipWindow {
 public:
  struct Tool {
    int id = 0;
    QRect rect;  // in the owner; empty: the whole owner
    QString header;
    QString body;
    QString footer;
    QImage footerPicture;
    int width = 212;
    QColor top = Qt::white;
    QColor middle = Qt::white;
    QColor bottom = Qt::white;
    QColor text = Qt::black;
    bool vertical = false;  // show beside the tool rather than below it
    int helpKey = 0;        // a Qt::Key; 0: none
    int helpCode = 0;
  };

  // The COLORREF (0x00BBGGRR) as a colour.
  static QColor FromColorRef(uint32_t colorRef);

  static constexpr int kAutoPopDelay = 20000;

  // Creates the hidden popup of the owner and watches the owner's mouse.
  explicit RichToolTip(QWidget* owner);
  ~RichToolTip() override;

  // Adds a tool; a later tool with the id of an earlier one replaces it.
  void AddTool(const Tool& tool);
  void RemoveAllTools();
  const Tool* FindTool(int id) const;

  using LinkCallback = std::function<void(int toolId)>;
  void SetLinkCallback(LinkCallback callback) { linkCallback_ = std::move(callback); }
  using KeyCallback = std::function<void(int code)>;
  void SetKeyCallback(KeyCallback callback) { keyCallback_ = std::move(callback); }

  using RichTipWindow::SetInitialDelay;

  // ShowTool and ShownTool take and give tool ids. The tool under the point
  // (owner coordinates): its id, or -1.
  int ToolAt(const QPoint& ownerPoint) const override;

 protected:
  bool ToolContent(int id, Content* content) override;
  bool ShownLook(Look* look) const override;
  // Popups show while the application has an active window and no modal
  // window other than the owner's own is up.
  bool MayShowByDefault() const override;
  void LinkClicked(int id) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<Tool> tools_;
  LinkCallback linkCallback_;
  KeyCallback keyCallback_;
  bool appFilter_ = false;
};

}  // namespace dantrel
