#pragma once
// The line-style dialog: the type, width, corner and colour of a plan
// outline (ViewMaterial::LineStyle), each list showing a small picture of
// the stroke, with Copy and Paste of a style through the clipboard.
// LineWidthDlg asks for a width that is not among the presets.
//
// A field of a merged style (type, width or corner -1, colour 0) shows
// with nothing chosen and stays so unless the user sets it, so the style
// handed back leaves that field of every object as it was.

#include <QImage>
#include <QString>
#include <array>

#include "core/viewmaterial.h"
#include "ui/entrydlgs.h"

class BitmapComboBox;
class ColorWindow;
class ComboBox;
class QPushButton;

class LineWidthDlg : public ValueEntryDlg {
 public:
  static constexpr int kDialogId = 4405;
  static constexpr float kMinWidth = 0.1f;
  static constexpr float kMaxWidth = 72.0f;

  // The edit starts with the width as a length in the user's units, or
  // empty when the width is 0 or less (a mixed width).
  LineWidthDlg(QWidget* parent, float width);
  ~LineWidthDlg() override;

  // The edit's text: once the edit was left (or OK pressed) a length
  // clamped to 0.1 .. 72 inches.
  QString GetText() const;
  QLineEdit* GetEdit() const { return GetField(0); }
};

class LineStyleDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4404;
  static constexpr int kPresetCount = 7;
  static constexpr int kCustomWidthValue = kPresetCount;
  // Widths that differ by less than this count as equal.
  static constexpr float kWidthTolerance = 0.00001f;
  // The list pictures' transparent colour.
  static constexpr QRgb kTransparent = 0xFFFF00FFu;

  // The preset widths in inches: imperial (0.1 .. 24 in) and metric
  // (2.5 .. 600 mm), and the pen of each row's picture in pixels.
  static const std::array<float, kPresetCount> kImperialWidths;
  static const std::array<float, kPresetCount> kMetricWidths;
  static const std::array<int, kPresetCount> kPresetPens;

  // noLineAllowed clear: the type list has no "No Line" and a pasted type
  // 0 becomes 1.
  LineStyleDlg(QWidget* parent, const ViewMaterial::LineStyle& style, bool noLineAllowed);
  ~LineStyleDlg() override;

  // The edited style (read after OK).
  const ViewMaterial::LineStyle& GetLineStyle() const { return style_; }

  // The buttons' work.
  void Copy();
  void Paste();
  // The swatch clicked: the colour dialog (a mixed colour starts on black).
  void ChooseColour();

  // OK: commits a pending edit and refreshes the Paste state first.
  void accept() override;

  // The width list's rows in use: metric when the user's units are.
  static const std::array<float, kPresetCount>& ActiveWidths();
  // The row of the active column matching the width, -1 for none.
  static int PresetOfWidth(float width);
  // A list picture: a black line of the pen width and dash pattern
  // (type 1 solid .. 5 dash-dot-dot) across a magenta strip 16 pixels high,
  // from x = 3 to `rightInset` pixels short of the right edge.
  static QImage StrokePicture(int width, int penWidth, int type, int rightInset);

  BitmapComboBox* GetTypeList() const { return typeList_; }
  BitmapComboBox* GetWidthList() const { return widthList_; }
  ComboBox* GetCornerList() const { return cornerList_; }
  ColorWindow* GetSwatch() const { return swatch_; }
  QPushButton* GetCopyButton() const { return copy_; }
  QPushButton* GetPasteButton() const { return paste_; }

 private:
  void FillWidthList();
  void FillTypeList();
  void SelectWidth();
  void SelectType();
  void SelectCorner();
  void UpdatePaste();
  void OnTypeChosen(int index);
  void OnWidthChosen(int index);
  void OnCornerChosen(int index);

  ViewMaterial::LineStyle style_;
  bool noLineAllowed_ = true;
  BitmapComboBox* typeList_ = nullptr;
  BitmapComboBox* widthList_ = nullptr;
  ComboBox* cornerList_ = nullptr;
  ColorWindow* swatch_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* paste_ = nullptr;
};
