#pragma once
// UIControl: what every control of a property panel shares, and the panel
// itself. A control holds its value as text, takes new values from the
// panel (SetValueText with notify clear), and reports the user's edits up
// its chain of parents (OnControl with its property id, the new text and
// whether the edit is final). Reports climb through groups and composite
// controls to the panel, which turns them into property changes.
//
// Every control is a QWidget that also derives from UIControl; GetWnd is
// that widget. A control's widget is a child of its parent control's
// widget. The panel owns the controls it builds (one per property record)
// and deletes them, the last built first; a group only lists the controls
// placed in it; a composite control's inner parts are children of its own
// widget and go with it.
//
// Value texts: "1"/"0" for booleans, "%d" for indices, "%f" for numbers in
// internal units (inches for lengths), "%u" for colours. The empty text
// means no value (the selected objects differ, or the record has none); the
// default SetValueText never reports it.

#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class PropDlg;
class QWidget;
class Static;

// A rectangle in a parent's client pixels with exclusive right and bottom
// edges, as the panel hands rows to the controls.
struct UIRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
};

class UIControl {
 public:
  // The panel has id 1; inner parts of a composite control use fixed ids
  // (100, 101, 1000-1005).
  UIControl(UIControl* parent, int32_t id);
  virtual ~UIControl();
  UIControl(const UIControl&) = delete;
  UIControl& operator=(const UIControl&) = delete;

  int32_t GetId() const { return id_; }
  UIControl* GetParent() const { return parent_; }
  const std::vector<UIControl*>& GetChildren() const { return children_; }
  // Only the panel owns its children: its destructor deletes them.
  void SetOwnsChildren(bool owns) { ownsChildren_ = owns; }
  bool OwnsChildren() const { return ownsChildren_; }
  bool IsHidden() const { return hidden_; }
  bool IsHiddenForGood() const { return hiddenForGood_; }

  // The panel the control belongs to: the parent's; null without parent.
  virtual PropDlg* GetPanel();
  // A button, toggle or check box of the control was clicked; by default
  // nothing (groups pass it on).
  virtual void OnButton(int32_t id);
  // The value as text: by default the window text.
  virtual void GetValueText(QString& out);
  QString GetValueText() {
    QString text;
    GetValueText(text);
    return text;
  }
  // Sets the window text and repaints the widget at once; when the control
  // has a parent, the text is not empty and notify is set, reports
  // OnControl (own id, text, final) to the parent.
  virtual void SetValueText(const QString& text, bool final, bool notify);
  // A report from a child: by default passed unchanged to the parent;
  // nothing without parent.
  virtual void OnControl(int32_t id, const QString& text, bool final);
  // The control's own widget.
  virtual QWidget* GetWnd() = 0;
  // The widget that holds the panel's controls: the parent's.
  virtual QWidget* GetContainerWnd();
  // Enables or disables the widget and every inner part.
  virtual void Enable(bool on) = 0;
  virtual bool IsEnabled() = 0;
  // Appends to the children.
  virtual void AddChild(UIControl* child);
  virtual bool IsGroup() const { return false; }
  virtual void Layout() {}
  // Where the group's layout puts the control relative to its running
  // place: (0, 0) by default; a control in a later column of a row answers
  // (x offset, -(own height + 2 vertical dialog units)).
  virtual void GetLayoutOffset(int& dx, int& dy);
  virtual bool IsTabStop() { return false; }
  // Moves the keyboard focus on from the control: the parent's by default;
  // the panel does the work.
  virtual void FocusNext(UIControl* control);
  // Enters the control in the panel's focus order: the parent's by default.
  virtual void RegisterFocus(UIControl* control);
  virtual void SetFocus() {}

  // Nothing for a control hidden for good. Otherwise hidden becomes !visible;
  // hiding hides the widget at once; showing shows it only with force (else
  // the next layout of its group shows it).
  void SetVisible(bool visible, bool force);
  // Sets the hidden-for-good flag and, when on, hidden; the next group
  // layout hides the widget.
  void SetHiddenForGood(bool on);

  // The window text (the default value store).
  virtual QString GetWindowText() const { return windowText_; }
  virtual void SetWindowText(const QString& text) { windowText_ = text; }

 protected:
  // Hands the children over and empties the list (the panel deletes its
  // controls itself when it rebuilds them).
  std::vector<UIControl*> TakeChildren();

 private:
  int32_t id_;
  UIControl* parent_;
  std::vector<UIControl*> children_;
  bool ownsChildren_ = false;
  bool hidden_ = false;
  bool hiddenForGood_ = false;
  QString windowText_;
};

// ---- Shared by the controls.

// The panel width W in horizontal dialog units: the "PropDlgWidth" option
// (156-260, 160 when unset).
int PanelWidthUnits();

// The label at the left of a row: a plain static text in the UI font,
// black on the skin background, vertically centred, as a child of parent.
Static* CreateUILabel(QWidget* parent, const QRect& rect, const QString& text);

// The caption of a button, toggle or check box: "#n" becomes string n and
// n the tooltip command; any other caption stays, and its tooltip command
// is the first of the strings 6286, 8416 and 6683 that equals it ignoring
// case, or 0.
QString ResolveCaption(const QString& caption, int* tooltipCommand = nullptr);
