#pragma once
// The floating option panels of the editing tools. Each panel shows the
// options of its tool and writes every change straight into the editor's
// settings, where the tool reads it at its next stroke or click; the values
// therefore stay the same across tool switches until New or Open restores
// their defaults.
//
//  - DrawOptionsDlg: colour (swatch and eyedropper), size, softness and
//    "Preserve transparency".
//  - EraseOptionsDlg: size.
//  - CloneOptionsDlg: size, softness and "Preserve transparency".
//  - FillOptionsDlg: colour (swatch and eyedropper), tolerance and
//    "Fill contiguous pixels only".
//  - SelectOptionsDlg: the selection mode (replace, add, subtract) of the
//    four selection tools, as three toggles.
//  - MagicWandOptionsDlg: the mode toggles, tolerance and "Select
//    contiguous pixels only".
//  - PasteOptionsDlg: Apply (Enter) and Cancel (Esc) for the paste tool;
//    either ends the paste and switches to rectangle selection.
//
// Loading a panel (UpdateData(false)) takes its values from the settings
// again, so a panel that stays open while the settings are reset shows the
// values in force.

#include <QLabel>
#include <QString>
#include <cstdint>
#include <memory>

#include "piceditor/dialogs/glassdialog.h"
#include "piceditor/dialogs/valuefields.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/valuecontrols.h"

namespace dantrel {

class EditorSettings;

// Control ids and ranges shared by the panels.
struct OptionPanelIds {
  static constexpr int kColorSwatch = 3003;
  static constexpr int kEyedropper = 3015;
  static constexpr int kSizeEdit = 3027;
  static constexpr int kSizeSlider = 3028;
  static constexpr int kSoftnessEdit = 3030;
  static constexpr int kSoftnessSlider = 3031;
  static constexpr int kPreserveCheck = 3059;
  static constexpr int kToleranceSlider = 3041;
  static constexpr int kToleranceEdit = 3042;
  static constexpr int kContiguousCheck = 3043;
  static constexpr int kAddToggle = 3018;
  static constexpr int kSubtractToggle = 3019;
  static constexpr int kReplaceToggle = 3020;
  static constexpr int kQuestionIcon = 3050;

  static constexpr int kSizeMin = 1;
  static constexpr int kSizeMax = 200;
  static constexpr int kSoftnessMin = 0;
  static constexpr int kSoftnessMax = 100;
  static constexpr int kToleranceMin = 0;
  static constexpr int kToleranceMax = 255;
};

// Draw, Clone and Erase: the brush panels. Which fields a panel has depends
// on its kind.
class BrushOptionsPanel : public OptionsDlg {
 public:
  ValueField& SizeField() { return size_; }
  // Null where the panel has no such field.
  ValueField* SoftnessField() { return softnessField_.get(); }
  Checkbox* PreserveBox() { return preserve_; }
  ColorField* ColorPicker() { return colorField_.get(); }

  int Size() const { return sizeValue_; }
  int Softness() const { return softnessValue_; }
  bool PreserveTransparency() const { return preserveValue_; }
  uint32_t Color() const { return colorValue_; }

 protected:
  enum class Kind { kDraw, kErase, kClone };
  BrushOptionsPanel(Kind kind, OptionsPanelHost* host, EditorSettings& settings,
                    QWidget* parent);

  void DoDataExchange(bool save) override;
  void OnCommand(int id) override;

 private:
  // The members from the settings, and back.
  void ReadSettings();
  void UpdateFields();

  Kind kind_;
  int sizeValue_ = 0;
  int softnessValue_ = 0;
  bool preserveValue_ = false;
  uint32_t colorValue_ = 0;
  ValueField size_;
  std::unique_ptr<ValueField> softnessField_;
  std::unique_ptr<ColorField> colorField_;
  Checkbox* preserve_ = nullptr;
};

class DrawOptionsDlg : public BrushOptionsPanel {
 public:
  static constexpr int kTemplateId = 4002;
  static constexpr int kHelpTopic = 1225;
  DrawOptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent = nullptr);
  bool IsForTool(int toolClassId) const override;
  void OnHelp() override;
};

class EraseOptionsDlg : public BrushOptionsPanel {
 public:
  static constexpr int kTemplateId = 4005;
  static constexpr int kHelpTopic = 1227;
  EraseOptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent = nullptr);
  bool IsForTool(int toolClassId) const override;
  void OnHelp() override;
};

class CloneOptionsDlg : public BrushOptionsPanel {
 public:
  static constexpr int kTemplateId = 4008;
  static constexpr int kHelpTopic = 1228;
  CloneOptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent = nullptr);
  bool IsForTool(int toolClassId) const override;
  void OnHelp() override;
};

class FillOptionsDlg : public OptionsDlg {
 public:
  static constexpr int kTemplateId = 4007;
  static constexpr int kHelpTopic = 1226;
  FillOptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent = nullptr);
  bool IsForTool(int toolClassId) const override;
  void OnHelp() override;

  ValueField& ToleranceField() { return tolerance_; }
  ColorField& ColorPicker() { return color_; }
  Checkbox* ContiguousBox() { return contiguous_; }
  int Tolerance() const { return toleranceValue_; }
  uint32_t Color() const { return colorValue_; }
  bool Contiguous() const { return contiguousValue_; }

 protected:
  void DoDataExchange(bool save) override;
  void OnCommand(int id) override;

 private:
  void UpdateFields();

  int toleranceValue_ = 0;
  uint32_t colorValue_ = 0;
  bool contiguousValue_ = false;
  ValueField tolerance_;
  ColorField color_;
  Checkbox* contiguous_ = nullptr;
};

class SelectOptionsDlg : public OptionsDlg {
 public:
  static constexpr int kTemplateId = 4006;
  // Help topics of the rectangle, ellipse, polygon and freehand tools.
  static constexpr int kRectHelp = 1211;
  static constexpr int kEllipseHelp = 1212;
  static constexpr int kPolygonHelp = 1213;
  static constexpr int kFreehandHelp = 1214;
  // The icons of the main window's strip that the toggles show.
  static constexpr int kReplaceIcon = 1;
  static constexpr int kAddIcon = 2;
  static constexpr int kSubtractIcon = 3;

  SelectOptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent = nullptr);
  bool IsForTool(int toolClassId) const override;
  // The topic of the current selection tool; none for another tool.
  void OnHelp() override;
  // The toggle of the current mode shows pressed, the other two released.
  virtual void UpdateModeButtons();

  Toggle& ReplaceToggle() { return *replace_; }
  Toggle& AddToggle() { return *add_; }
  Toggle& SubtractToggle() { return *subtract_; }

  // The selection tool's help topic; 0 for any other class.
  static int HelpTopicOf(int toolClassId);

 protected:
  // The toggles at the top, then the panel's other controls from this height.
  int ModeBlockBottom() const;
  void DoDataExchange(bool save) override;
  void OnCommand(int id) override;

 private:
  Toggle* MakeToggle(int id, int icon, const QString& caption, int top);

  Toggle* replace_ = nullptr;
  Toggle* add_ = nullptr;
  Toggle* subtract_ = nullptr;
};

class MagicWandOptionsDlg : public SelectOptionsDlg {
 public:
  static constexpr int kTemplateId = 4011;
  static constexpr int kHelpTopic = 1215;

  MagicWandOptionsDlg(OptionsPanelHost* host, EditorSettings& settings,
                      QWidget* parent = nullptr);
  bool IsForTool(int toolClassId) const override;
  void OnHelp() override;
  // Shows and stores the tolerance and contiguity, then the mode buttons.
  void UpdateModeButtons() override;

  ValueField& ToleranceField() { return tolerance_; }
  Checkbox* ContiguousBox() { return contiguous_; }
  int Tolerance() const { return toleranceValue_; }
  bool Contiguous() const { return contiguousValue_; }

 protected:
  void DoDataExchange(bool save) override;

 private:
  int toleranceValue_ = 0;
  bool contiguousValue_ = false;
  ValueField tolerance_;
  Checkbox* contiguous_ = nullptr;
};

class PasteOptionsDlg : public OptionsDlg {
 public:
  static constexpr int kTemplateId = 4009;
  static constexpr int kHelpTopic = 1217;

  PasteOptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent = nullptr);
  bool IsForTool(int toolClassId) const override;
  void OnHelp() override;
  // Apply (and Enter): the paste is applied and rectangle selection
  // becomes the tool. A paste that could not be applied keeps floating.
  void OnOK() override;
  // Cancel (and Esc, and the close box): the paste is discarded and
  // rectangle selection becomes the tool.
  void OnCancel() override;

  Button& ApplyButton() { return *apply_; }
  Button& CancelButton() { return *cancel_; }

 private:
  Button* apply_ = nullptr;
  Button* cancel_ = nullptr;
};

}  // namespace dantrel
