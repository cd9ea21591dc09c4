#pragma once
// The two field patterns of the editor's dialogs and option panels.
//
// ValueField: an int member shown in an edit box and on a slider with a
// range. Loading puts the member on the slider (clamped); saving takes the
// slider's value; the dialog's after-exchange work writes the member into
// the edit as a decimal. Leaving the edit reads its text by the leading
// number (letters alone read 0), clamps it to the range, writes it back,
// moves the slider and saves the dialog. A slider move reaches the dialog as
// a slider notice, which saves it (GlassDialog::OnSliderChanged).
//
// ColorField: an interface colour (0x00BBGGRR) member shown on a swatch
// that takes a placeholder's place. A click on the swatch opens the colour
// dialog on the member's colour with the 16 custom colours of the settings;
// OK takes the colour and stores the custom colours in the profile. An
// optional eyedropper beside the swatch gives the member the colour it
// picks. Either way the dialog is saved afterwards.
//
// The fields own their edit, slider, swatch and eyedropper; a field lives as
// long as the dialog that holds it.

#include <QLineEdit>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "piceditor/dialogs/glassdialog.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/valuecontrols.h"

namespace dantrel {

class EditorSettings;

// An edit box of a dialog: a single-line field with a control id that takes
// its entry when it loses the focus (or when OK asks it to).
class DialogEdit : public QLineEdit, public CommitOnLeave {
 public:
  explicit DialogEdit(QWidget* parent = nullptr);

  void SetId(int id) { id_ = id; }
  int Id() const { return id_; }
  // What leaving the field does.
  void SetOnLeave(std::function<void()> onLeave) { onLeave_ = std::move(onLeave); }
  void CommitEntry() override;

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int id_ = 0;
  std::function<void()> onLeave_;
};

// The text's leading decimal number: blanks, an optional sign and the digits
// up to the first other character; 0 without digits. Numbers beyond the int
// range stop at its ends.
int ParseLeadingInt(const QString& text);

class ValueField {
 public:
  ValueField();
  ~ValueField();
  ValueField(const ValueField&) = delete;
  ValueField& operator=(const ValueField&) = delete;

  // Binds the member (which must outlive the field): the edit box goes into
  // the dialog at editRect with editId, the slider takes the placeholder's
  // place with sliderId and the range. False when the slider could not be
  // made (no placeholder inside the dialog).
  bool Create(GlassDialog* dialog, int* member, const QRect& editRect, int editId,
              QWidget* placeholder, int sliderId, int minimum, int maximum);

  // From DoDataExchange: save takes the slider's value into the member,
  // load puts the member on the slider.
  void Exchange(bool save);
  // The after-exchange work: the edit shows the member.
  void ShowValue();
  // The edit box was left: its entry, clamped, becomes the value everywhere
  // and the dialog is saved.
  void OnEditLeft();

  DialogEdit& Edit() { return edit_; }
  Slider& GetSlider() { return slider_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }

 private:
  GlassDialog* dialog_ = nullptr;
  int* member_ = nullptr;
  int minimum_ = 0;
  int maximum_ = 0;
  DialogEdit edit_;
  Slider slider_;
};

class ColorField {
 public:
  // The colour dialog: on OK true, *color the chosen colour and *custom the
  // custom colours as the user left them. Replaceable for tests.
  using Chooser =
      std::function<bool(QWidget* parent, uint32_t* color, std::array<uint32_t, 16>* custom)>;
  // Installs the chooser (empty: the standard colour dialog) and returns the
  // one it replaces.
  static Chooser SetChooser(Chooser chooser);
  static bool Choose(QWidget* parent, uint32_t* color, std::array<uint32_t, 16>* custom);

  ColorField();
  ~ColorField();
  ColorField(const ColorField&) = delete;
  ColorField& operator=(const ColorField&) = delete;

  // Binds the member (which must outlive the field) and the settings whose
  // custom colours the colour dialog uses: the swatch takes the
  // placeholder's place with swatchId. False without a placeholder inside
  // the dialog.
  bool Create(GlassDialog* dialog, uint32_t* member, EditorSettings* settings,
              QWidget* placeholder, int swatchId);
  // Adds the eyedropper at rect (dialog coordinates) with pickId, not
  // picking.
  void CreateEyedropper(const QRect& rect, int pickId);

  // A command of the dialog: the swatch's click or the eyedropper's pick.
  // True when it was one of this field's.
  bool OnCommand(int id);
  // The swatch shows the member.
  void ShowValue();

  ColorWindow& Swatch() { return swatch_; }
  PickColor* Eyedropper() { return picker_.get(); }

 private:
  void OnSwatchClicked();
  void OnColorPicked();

  GlassDialog* dialog_ = nullptr;
  uint32_t* member_ = nullptr;
  EditorSettings* settings_ = nullptr;
  ColorWindow swatch_;
  std::unique_ptr<PickColor> picker_;
};

}  // namespace dantrel
