#pragma once
// The picker rows of the property panel: values the user chooses in a
// dialog or the content library rather than by typing.
//
// - UIColor: a colour swatch; a click opens the colour dialog. Value "%u"
//   of the ARGB colour.
// - UITexture: a material (texture key) in a texture preview, with the
//   material options button beside it.
// - UIModel: a library model in a model preview, with the model options
//   button.
// - UIModelPicture: a model or a picture in one row: a texture picker and a
//   model picker of which the one that fits the value shows.
// - UIStyle: a style file in a style preview (no options button).
// - UISymbol: a plan symbol (a symbol file or a picture) in a symbol
//   preview; the material options button is offered for pictures only.
// - UILineStyle: a button that opens the line-style dialog. Value
//   "%d,%.4f,%d,%u" (type, width, corner, colour).
// - UICamera: the read-only view of a walkthrough camera. Value
//   "%f,%f,%f,%f,%f" (position x, y, z and two angles); never reported.
//
// The library pickers share their layout: the label at the left (60
// horizontal dialog units), the preview's frame right of it, the options
// button 2 pixels right of the preview, centred on it. Their value is the
// item name as the preview resolves it (a real path comes back in stored
// form); that name is what they report. A click on the preview opens the
// picker's choice: the material's Change command, the library browser for
// a model or a style; a right click the options menu.
//
// Every choice goes through the registered PickerDialogs; a cancelled
// choice changes and reports nothing.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "core/viewmaterial.h"
#include "ui/modeloptions.h"
#include "ui/textureoptions.h"
#include "ui/uicontrol.h"

class CameraWindow;
class ColorWindow;
class UIButton;
class PreviewWindow;
class Static;
struct PropRecord;

// ---- UIColor.

class UIColor : public QWidget, public UIControl {
 public:
  // The swatch's command id.
  static constexpr int kSwatchId = 1;
  // The skin picture whose height the row takes.
  static constexpr int kRowPicture = 2023;

  UIColor(UIControl* parent, int32_t id, const UIRect& rect, uint32_t colour, const QString& label);
  ~UIColor() override;

  ColorWindow* GetSwatch() const { return swatch_; }
  // What a click on the swatch runs: the colour dialog; on OK the chosen
  // colour (alpha 255) as "%u", set final and reported.
  void PickColour();

  // UIControl. The swatch shows the text read as a number; with notify the
  // parent gets the text as it is.
  QWidget* GetWnd() override { return this; }
  using UIControl::GetValueText;
  void GetValueText(QString& out) override { out = value_; }
  void SetValueText(const QString& text, bool final, bool notify) override;
  void Enable(bool on) override;
  bool IsEnabled() override { return isEnabled(); }

 private:
  ColorWindow* swatch_ = nullptr;
  Static* label_ = nullptr;
  QString value_;
};

// ---- The library pickers.

class UILibraryPicker : public QWidget, public UIControl {
 public:
  ~UILibraryPicker() override;

  PreviewWindow* GetPreview() const { return preview_; }
  Static* GetLabel() const { return label_; }
  const QStringList& GetFolders() const { return folders_; }
  const QString& GetCategory() const { return category_; }
  intptr_t GetContext() const { return context_; }
  // The item shown (stored form).
  QString GetItem() const;

  // What a click on the preview runs (the preview hands its clicks to the
  // row); global is the pointer's place for a menu.
  virtual void OnPreviewClick(Qt::MouseButton button, const QPoint& global) = 0;

  // UIControl. SetValueText gives the preview the text; the parent gets the
  // resolved name with notify (also an empty one); the row is repainted
  // when the name changed. Enable changes the row, its preview, label and
  // options button, and nothing when the state is the one asked for;
  // IsEnabled is the preview's state.
  QWidget* GetWnd() override { return this; }
  using UIControl::GetValueText;
  void GetValueText(QString& out) override { out = GetItem(); }
  void SetValueText(const QString& text, bool final, bool notify) override;
  void Enable(bool on) override;
  bool IsEnabled() override;

 protected:
  // The row over the rectangle's width, as high as the preview's frame;
  // the label at the left, the preview (taken over: a child of the row)
  // right of it.
  UILibraryPicker(UIControl* parent, int32_t id, const UIRect& rect, const QString& label,
                  const QString& folders, const QString& category, intptr_t context,
                  PreviewWindow* preview);
  // Where the options button goes.
  QRect OptionsRect() const;
  // The options button enabled or disabled with the row.
  virtual void EnableOptions(bool) {}
  // Runs after the preview took a new value (UISymbol decides on its
  // options button).
  virtual void AfterValue() {}
  // The library browser over the main window on the kind; on OK the chosen
  // item is set final and reported.
  void Browse(int kind);

  void mousePressEvent(QMouseEvent* event) override;

 private:
  PreviewWindow* preview_ = nullptr;
  Static* label_ = nullptr;
  QStringList folders_;
  QString category_;
  intptr_t context_ = 0;
};

class UITexture : public UILibraryPicker, public MaterialTextHost {
 public:
  UITexture(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
            const QString& label, const QString& folders, const QString& category, intptr_t context,
            int32_t param);
  ~UITexture() override;

  TextureOptionsButton* GetOptions() const { return options_; }

  void OnPreviewClick(Qt::MouseButton button, const QPoint& global) override;

  // MaterialTextHost: the item shown; a new material is set final and
  // reported.
  QString GetMaterialText() override { return GetItem(); }
  void SetMaterialText(const QString& text) override { SetValueText(text, true, true); }

 protected:
  void EnableOptions(bool on) override;

 private:
  TextureOptionsButton* options_ = nullptr;
};

class UIModel : public UILibraryPicker, public ModelOptionsHost {
 public:
  // The library browser's item kind.
  static constexpr int kBrowseKind = 2;

  UIModel(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
          const QString& label, const QString& folders, const QString& category, intptr_t context,
          int32_t param);
  ~UIModel() override;

  ModelOptionsButton* GetOptions() const { return options_; }
  int32_t GetParam() const { return param_; }

  // Enables or disables the options button (the panels offer the model
  // options only while every selected object has the same model).
  void EnableOptions(bool on) override;

  // ModelOptionsHost: the library browser; the options button's first
  // command: the panel gets OnButton with the parameter (when not 0).
  void BrowseModel() override { Browse(kBrowseKind); }
  void OnOptionsCommand() override;

  void OnPreviewClick(Qt::MouseButton button, const QPoint& global) override;
  void OnButton(int32_t id) override;

 private:
  ModelOptionsButton* options_ = nullptr;
  int32_t param_ = 0;
};

class UIStyle : public UILibraryPicker {
 public:
  static constexpr int kBrowseKind = 8;

  UIStyle(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
          const QString& label, const QString& folders, const QString& category, intptr_t context);
  ~UIStyle() override;

  void OnPreviewClick(Qt::MouseButton button, const QPoint& global) override;
  void OnButton(int32_t id) override;
};

class UISymbol : public UILibraryPicker, public MaterialTextHost {
 public:
  UISymbol(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
           const QString& label, const QString& folders, const QString& category, intptr_t context);
  ~UISymbol() override;

  TextureOptionsButton* GetOptions() const { return options_; }
  // The options button is offered: a picture is shown (not a symbol file
  // and not nothing).
  bool OffersOptions() const;

  void OnPreviewClick(Qt::MouseButton button, const QPoint& global) override;

  QString GetMaterialText() override { return GetItem(); }
  void SetMaterialText(const QString& text) override { SetValueText(text, true, true); }

 protected:
  void EnableOptions(bool on) override;
  void AfterValue() override;

 private:
  // Shows or hides the options button as the value asks.
  void UpdateOptions();

  TextureOptionsButton* options_ = nullptr;
};

// ---- UIModelPicture.

class UIModelPicture : public QWidget, public UIControl {
 public:
  // The texture picker's options mode: pictures only.
  static constexpr int32_t kPictureParam = 2;

  UIModelPicture(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                 const QString& label, const QString& folders, const QString& category,
                 intptr_t context, int32_t param);
  ~UIModelPicture() override;

  UITexture* GetPicturePicker() const { return picture_; }
  UIModel* GetModelPicker() const { return model_; }
  UILibraryPicker* GetActivePicker() const { return active_; }

  // The file kind (GetFileType) of the active picker's value.
  int GetValueKind() const;
  // Shows the picker that fits the value (the picture picker for a picture
  // file, else the model picker) at once and hides the other.
  void ShowPickerFor(const QString& value);
  void EnableOptions(bool on) { model_->EnableOptions(on); }

  QWidget* GetWnd() override { return this; }
  using UIControl::GetValueText;
  void GetValueText(QString& out) override { active_->GetValueText(out); }
  void SetValueText(const QString& text, bool final, bool notify) override;
  void OnControl(int32_t id, const QString& text, bool final) override;
  void Enable(bool on) override;
  bool IsEnabled() override { return isEnabled(); }

 private:
  UITexture* picture_ = nullptr;
  UIModel* model_ = nullptr;
  UILibraryPicker* active_ = nullptr;
};

// ---- UILineStyle.

class UILineStyle : public QWidget, public UIControl {
 public:
  // The inner button's id.
  static constexpr int32_t kButtonId = 100;

  // xOffset > 0: the row starts that far right of the rectangle's left,
  // width pixels wide, and shares the row of the control before it.
  // typeNone: the dialog also offers "no line".
  UILineStyle(UIControl* parent, int32_t id, const UIRect& rect, int xOffset, int width,
              bool typeNone, const QString& caption);
  ~UILineStyle() override;

  UIButton* GetButton() const { return button_; }
  // The style the dialog starts from: the selected objects' common style
  // (a type or corner that differs reads -1, a width that differs -1, a
  // colour that differs 0); without selected objects the row's own value.
  ViewMaterial::LineStyle StartingStyle();

  QWidget* GetWnd() override { return this; }
  // The button (kButtonId) opens the dialog; on OK the style is set final
  // and reported.
  void OnButton(int32_t id) override;
  void GetLayoutOffset(int& dx, int& dy) override;
  void Enable(bool on) override;
  bool IsEnabled() override { return isEnabled(); }

 private:
  UIButton* button_ = nullptr;
  int xOffset_ = 0;
  int yOffset_ = 0;
  bool typeNone_ = false;
};

// ---- UICamera.

class UICamera : public QWidget, public UIControl {
 public:
  // "Camera view:".
  static constexpr int kLabelString = 7149;

  UICamera(UIControl* parent, int32_t id, const UIRect& rect);
  ~UICamera() override;

  CameraWindow* GetView() const { return view_; }
  Static* GetLabel() const { return label_; }
  void SetLabel(const QString& text);

  QWidget* GetWnd() override { return this; }
  // Five numbers show the view from the position by the two angles; any
  // other text (also the empty one) shows none. Never reported.
  void SetValueText(const QString& text, bool final, bool notify) override;
  void Enable(bool on) override;
  bool IsEnabled() override;

 private:
  Static* label_ = nullptr;
  CameraWindow* view_ = nullptr;
};

// ---- The factory's part.

// The picker row of a record of a picker type (colour, texture, model,
// model or picture, style, symbol, line style, camera), as a child of the
// parent (which the caller adds it to); null for any other type.
UIControl* CreatePickerControl(UIControl* parent, const PropRecord& record, const UIRect& rect);
