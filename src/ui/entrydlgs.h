#pragma once
// The small modal dialogs that take exact values for the editing tools, and
// the saved-viewpoint dialogs:
//  - BaseDialog: the skin's background, an optional Help button (and F1)
//    that opens the dialog's help topic, and an OK that first runs the
//    leave-field validation of the fields, so that the caller always reads
//    corrected values.
//  - AngleDistDlg: the next outline point as an angle (or survey bearing)
//    and a distance.
//  - TranslateDlg, RotateDlg, ScaleDlg, OffsetDlg, ChamferDlg, FilletDlg:
//    one exact value for the move, rotate, scale, offset and corner tools.
//  - ResizeOverlayDlg: the true distance between two points of a ground
//    overlay.
//  - EditViewsDlg and ViewNameDlg: the design's saved viewpoints.
//
// Typed values are read in the user's unit system, clamped to the field's
// limits when the field is left (and at OK), formatted again and written
// back; they are never refused. Every dialog lives for one modal run.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <map>
#include <vector>

#include "app/view.h"
#include "util/units.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class ListCtrl;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// How a field's text is read back, clamped and written again.
struct EntryFormat {
  ValueKind kind = ValueKind::Number;
  int decimals = 1;
  bool clamped = false;  // without: no limits
  float minimum = 0.0f;
  float maximum = 0.0f;
};

// The field's text read with ParseValue of the format's kind, clamped (a
// value at or beyond a limit becomes the limit) and formatted again with
// FormatValue; `value` (when given) receives the clamped number.
QString NormaliseEntry(const EntryFormat& format, const QString& text, float* value = nullptr);

// ---- BaseDialog.

class BaseDialog : public QDialog {
 public:
  // helpTopic 0: the dialog has no help.
  BaseDialog(QWidget* parent, int helpTopic);
  ~BaseDialog() override;

  int GetHelpTopic() const { return helpTopic_; }
  // Opens the dialog's help topic (nothing while a walkthrough runs).
  virtual void ShowHelp();
  // OK: the leave-field validation of every field, the saving exchange
  // (UpdateData(true)), then the end with OK.
  void accept() override;

  // ---- Controls addressed by their ids (basedialog.cpp).

  // Files the control under the id (a later control of the same id
  // replaces it); null removes the id.
  void SetItem(int id, QWidget* control);
  // The control of the id; null when there is none or it was destroyed.
  QWidget* GetItem(int id) const;
  template <class T>
  T* Item(int id) const {
    return dynamic_cast<T*>(GetItem(id));
  }
  // Each does nothing for an unknown id; GetItemText answers "" then.
  void EnableItem(int id, bool enable);
  void ShowItem(int id, bool show);
  // The text of an edit field, label, button, combo box or text box.
  void SetItemText(int id, const QString& text);
  QString GetItemText(int id) const;

  // ---- Data exchange (basedialog.cpp).

  // One exchange between the controls and the dialog's members: saving
  // reads the controls, loading writes them. Every exchange ends with
  // UpdateControls. Changes that the controls report while an exchange
  // writes them start no exchange of their own.
  void UpdateData(bool saving = true);
  bool IsExchanging() const { return exchanging_; }

  // ---- Remembered placement (basedialog.cpp).

  // The dialog keeps its place and size in the profile ("Settings", key):
  // restored when it is first shown (clamped to a visible screen), saved
  // when it ends. An empty key turns it off.
  void RememberPlacement(const QString& key);
  const QString& GetPlacementKey() const { return placementKey_; }
  // The stored record (44 bytes, little-endian 32-bit fields: length,
  // flags, show state (1 normal, 3 maximised), minimised and maximised
  // positions, then the normal rectangle as left, top, right, bottom).
  static QByteArray EncodePlacement(const QRect& normal, bool maximized);
  // False for a record of another size or length field, or an empty
  // rectangle.
  static bool DecodePlacement(const QByteArray& data, QRect* normal, bool* maximized);
  // The saved rectangle moved (and shrunk when larger) into the screen it
  // overlaps most, or the first screen when it overlaps none. Without
  // screens it stays as it is.
  static QRect ClampToScreens(const QRect& saved, const QList<QRect>& screens);

  // Writes the placement now (done() does it too).
  void SavePlacement();
  // Moves the dialog to its stored placement; false when none is stored.
  bool RestorePlacement();

  void done(int result) override;

 protected:
  // The direction of one exchange.
  struct DataExchange {
    bool saving = true;
  };

  // The dialog's own exchange: one Exchange* call per control and member.
  virtual void DoDataExchange(DataExchange& dx) {}
  // Enables, shows and labels the controls that follow the inputs; the
  // last step of every exchange.
  virtual void UpdateControls() {}

  // A check box (ours or Qt's) with a flag: saving stores whether it is
  // ticked (mixed counts as clear).
  void ExchangeCheck(DataExchange& dx, int id, bool& value);
  // A three-state check box with a state code: 0 ticked, 1 clear, 2 mixed.
  void ExchangeCheckState(DataExchange& dx, int id, int& state);
  // A radio group with the index of its ticked button (-1 none). The group
  // of an id: our radio buttons' own group, a Qt button's button group, or
  // else the radio buttons of its parent in order.
  void ExchangeRadio(DataExchange& dx, int firstId, int& index);
  // A slider (ours or Qt's) with an int; ours rounds half away from zero.
  void ExchangeSlider(DataExchange& dx, int id, int& value);
  // A combo box with its selection index (-1 none).
  void ExchangeCombo(DataExchange& dx, int id, int& index);
  void ExchangeText(DataExchange& dx, int id, QString& text);
  // An edit field with a whole number. Text that is no number keeps the
  // member and is written over with it; with limits (minimum <= maximum)
  // the number is clamped to them and the field rewritten.
  void ExchangeInt(DataExchange& dx, int id, int& value, int minimum = 1, int maximum = 0);
  // An edit field with a value of the format (read in the user's units,
  // clamped by the format, written back formatted).
  void ExchangeValue(DataExchange& dx, int id, const EntryFormat& format, float& value);

  // A user change of the control (check box or radio click, combo box
  // selection, slider move) runs UpdateData(true). Our slider and combo box
  // report to one sink each: this one takes its place.
  void ExchangeOnChange(int id);

  // OK (the default button) and Cancel, with Help when the dialog has a
  // help topic; `okText` replaces OK's text when given.
  QDialogButtonBox* MakeButtons(bool cancel, const QString& okText = QString());
  // F1 opens the help; Escape cancels; Enter accepts when no button of
  // the dialog takes it and the focus is not in a text box of many lines.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

  // The leave-field step of every field of the dialog.
  virtual void ValidateFields() {}

 private:
  int helpTopic_ = 0;
  std::map<int, QPointer<QWidget>> items_;
  bool exchanging_ = false;
  QString placementKey_;
  bool placementRestored_ = false;
};

// ---- The single-value and move dialogs.

// A dialog of edit fields, each with its own format; the fields are
// validated when they are left and at OK.
class ValueEntryDlg : public BaseDialog {
 public:
  ValueEntryDlg(QWidget* parent, int helpTopic);
  ~ValueEntryDlg() override;

  QLineEdit* GetField(int index) const { return fields_[index].edit; }

 protected:
  // A field with its initial value formatted as the format says; the
  // second form files it under the id too.
  QLineEdit* AddField(const QString& name, const EntryFormat& format, float initial);
  QLineEdit* AddField(int id, const QString& name, const EntryFormat& format, float initial);
  // The field's text read as its kind (no clamping).
  float ReadField(int index) const;
  void ValidateFields() override;
  void ValidateField(int index);

 private:
  struct Field {
    QLineEdit* edit = nullptr;
    EntryFormat format;
  };
  std::vector<Field> fields_;
};

class TranslateDlg : public ValueEntryDlg {
 public:
  static constexpr int kDialogId = 7168;
  static constexpr int kModePosition = 0;
  static constexpr int kModeElevation = 1;

  TranslateDlg(QWidget* parent, bool elevationAllowed);
  ~TranslateDlg() override;

  // 0 change position (GetXY), 1 change elevation (GetZ).
  int GetMode() const { return mode_; }
  void SetMode(int mode);
  // The X and Y texts read as lengths, in inches.
  void GetXY(float& x, float& y) const;
  // The elevation change read as a length, in inches.
  float GetZ() const;

  QLineEdit* GetXEdit() const { return GetField(0); }
  QLineEdit* GetYEdit() const { return GetField(1); }
  QLineEdit* GetZEdit() const { return GetField(2); }
  QRadioButton* GetPositionButton() const { return position_; }
  QRadioButton* GetElevationButton() const { return elevation_; }
  QWidget* GetPositionGroup() const { return positionGroup_; }
  QWidget* GetElevationGroup() const { return elevationGroup_; }

 private:
  void ApplyMode();

  int mode_ = kModePosition;
  QRadioButton* position_ = nullptr;
  QRadioButton* elevation_ = nullptr;
  QWidget* positionGroup_ = nullptr;
  QWidget* elevationGroup_ = nullptr;
};

class RotateDlg : public ValueEntryDlg {
 public:
  static constexpr int kDialogId = 7169;
  explicit RotateDlg(QWidget* parent);
  ~RotateDlg() override;
  // The angle in radians, its degrees first brought into [-180, 180).
  float GetAngle() const;
  QLineEdit* GetEdit() const { return GetField(0); }
};

class ScaleDlg : public ValueEntryDlg {
 public:
  static constexpr int kDialogId = 7170;
  explicit ScaleDlg(QWidget* parent);
  ~ScaleDlg() override;
  // The percentage divided by 100.
  float GetScale() const;
  QLineEdit* GetEdit() const { return GetField(0); }
};

// One length field: the shared base of the offset, bevel, round-corner and
// overlay distance dialogs.
class DistanceEntryDlg : public ValueEntryDlg {
 public:
  ~DistanceEntryDlg() override;
  // The text read as a length, in inches.
  float GetDistance() const;
  QLineEdit* GetEdit() const { return GetField(0); }

 protected:
  DistanceEntryDlg(QWidget* parent, const QString& name, const QString& caption,
                   const QString& prompt, const QString& label, int editId,
                   const EntryFormat& format, float initial);
};

class OffsetDlg : public DistanceEntryDlg {
 public:
  static constexpr int kDialogId = 7171;
  explicit OffsetDlg(QWidget* parent);
};

class ChamferDlg : public DistanceEntryDlg {
 public:
  static constexpr int kDialogId = 7172;
  explicit ChamferDlg(QWidget* parent);
};

class FilletDlg : public DistanceEntryDlg {
 public:
  static constexpr int kDialogId = 7173;
  explicit FilletDlg(QWidget* parent);
};

class ResizeOverlayDlg : public DistanceEntryDlg {
 public:
  static constexpr int kDialogId = 8426;
  // The edit starts with the measured distance (inches).
  ResizeOverlayDlg(QWidget* parent, float distance);
};

// ---- AngleDistDlg.

class AngleDistIllustration;

class AngleDistDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4418;
  static constexpr int kHelpTopic = 835;
  static constexpr int kModeAngle = 0;
  static constexpr int kModeBearing = 1;
  // The distance's limits, in inches.
  static constexpr float kMinDistance = 0.1f;
  static constexpr float kMaxDistance = 18000.0f;

  // Opens in the mode last confirmed with OK (profile "AngleDistDlg").
  explicit AngleDistDlg(QWidget* parent);
  ~AngleDistDlg() override;

  // The distance text read as a length, in inches.
  float GetDistance() const;
  // The direction in degrees in [0, 360), measured from the plan's +Z axis
  // towards +X: a text starting with N or S (after blanks and tabs) is a
  // survey bearing, turned by the design's compass angle; any other text
  // is an angle from +X towards +Z, so the result is 90 minus it.
  float GetAngle() const;

  int GetMode() const { return mode_; }
  void SetMode(int mode);
  // OK: the fields validated, the mode remembered for the next opening.
  void accept() override;

  QLineEdit* GetDirectionEdit() const { return direction_; }
  QLineEdit* GetDistanceEdit() const { return distance_; }
  QRadioButton* GetAngleButton() const { return angleButton_; }
  QRadioButton* GetBearingButton() const { return bearingButton_; }
  QLabel* GetAngleLabel() const { return angleLabel_; }
  QLabel* GetBearingLabel() const { return bearingLabel_; }

  // The direction text in its normal form: a bearing in the program's own
  // bearing form, any other text as whole degrees with the degree sign.
  static QString NormaliseDirection(const QString& text);

 protected:
  void ValidateFields() override;

 private:
  void ApplyMode();
  void ValidateDirection();
  void ValidateDistance();

  int mode_ = kModeAngle;
  QLineEdit* direction_ = nullptr;
  QLineEdit* distance_ = nullptr;
  QRadioButton* angleButton_ = nullptr;
  QRadioButton* bearingButton_ = nullptr;
  QLabel* angleLabel_ = nullptr;
  QLabel* bearingLabel_ = nullptr;
  QLabel* angleHint_ = nullptr;
  QLabel* bearingHint_ = nullptr;
  AngleDistIllustration* picture_ = nullptr;
};

// ---- The saved viewpoints.

class ViewNameDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 7155;
  ViewNameDlg(QWidget* parent, const QString& name);
  ~ViewNameDlg() override;

  // The entered name without white space at either end.
  QString GetName() const;
  // Ends with OK only with a name that is not blank.
  void accept() override;

  QLineEdit* GetEdit() const { return edit_; }
  QPushButton* GetOkButton() const { return ok_; }

 private:
  void UpdateOk();

  QLineEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class EditViewsDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 7154;
  static constexpr int kHelpTopic = 570;
  static constexpr int kMaxProposedNumber = 99;

  // Works on a copy of the view's saved viewpoints; nothing is selected.
  EditViewsDlg(View* view, QWidget* parent);
  ~EditViewsDlg() override;

  const std::vector<SavedView>& GetViews() const { return views_; }
  int GetSelected() const { return selected_; }
  void Select(int index);

  // The name Save proposes.
  QString ProposedName() const;
  // Save...: asks for a name and stores the view's current camera under
  // it, replacing a viewpoint of that name (any case).
  void Save();
  // Puts the selected viewpoint's camera into the view.
  void Restore();
  // Removes the selected viewpoint.
  void Delete();
  // The end of a rename in place of the selected item.
  void Rename(const QString& text);
  // Close, Escape and the close box: the copy becomes the view's saved
  // viewpoints and the dialog ends with OK.
  void done(int result) override;

  ListCtrl* GetList() const { return list_; }
  QPushButton* GetRestoreButton() const { return restore_; }
  QPushButton* GetDeleteButton() const { return delete_; }
  QPushButton* GetHelpButton() const { return help_; }
  QLabel* GetInfo() const { return info_; }

  // The camera a viewpoint is restored as during a walkthrough, where only
  // the perspective view exists: the heights of eye and target multiplied
  // by k = 1 / tan(fov / 2) (k at least 0.1), then a perspective camera at
  // the scaled eye looking 10 inches ahead along the viewpoint's heading,
  // pitched as the scaled camera but at most 85 degrees. `fovDegrees`: the
  // design's perspective field of view.
  static SavedView WalkthroughCamera(const SavedView& saved, float fovDegrees);

 protected:
  // Runs ViewNameDlg with the proposed name; false when cancelled.
  virtual bool AskName(QString& name);

 private:
  void FillList();
  void UpdateInfo();
  void OnRenamed(const QString& name);
  void OnSelectionChanged();

  View* view_ = nullptr;
  std::vector<SavedView> views_;
  int selected_ = -1;
  bool filling_ = false;
  bool closed_ = false;
  ListCtrl* list_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* help_ = nullptr;
  QLabel* info_ = nullptr;
};
