#pragma once
// The fonts and text colours that the editor's owner-drawn controls share:
// the dialog font ("MS Shell Dlg" at 8 points), the small font ("MS Shell
// Dlg", 10 pixels high), their line heights in pixels, and the text colours
// of enabled and disabled controls.

#include <QFont>
#include <cstdint>

namespace dantrel {

class EditorFonts {
 public:
  EditorFonts();
  // Makes the fonts and measures them (needs the GUI application).
  void Create();

  const QFont& DialogFont() const { return dialogFont_; }
  const QFont& SmallFont() const { return smallFont_; }
  int DialogFontHeight() const { return dialogFontHeight_; }
  int SmallFontHeight() const { return smallFontHeight_; }

  // Interface colours (0x00BBGGRR).
  static constexpr uint32_t kEnabledTextColor = 0;
  static constexpr uint32_t kDisabledTextColor = 0x00646464;

 private:
  QFont dialogFont_;
  QFont smallFont_;
  int dialogFontHeight_ = 0;
  int smallFontHeight_ = 0;
};

}  // namespace dantrel
