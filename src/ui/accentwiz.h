#pragma once
// The accent wizard's work: the chosen accent style placed in the design.
//
// A style file is a copied selection. Placing it reads the file into a new
// list, pastes the list into the design as one undoable step (named after
// the wizard), and moves the pasted objects so that the centre of the
// accents' outlines lands on the middle of the lot at height 0. Before
// that the view frames the lot (the saved views are kept), point editing
// ends and the move tool is taken, so that the user can drag the accent
// into place. A style that cannot be opened is reported by the reader
// with its path and changes nothing (ui/stylewizards.h places it).

#include <QString>
#include <vector>

#include "ui/wizarddlg.h"

class AccentStyle;
class Object;
class QWidget;

namespace accentwiz {

// The wizard's name (its window text and its undo step).
inline constexpr int kWizardNameId = 9188;
// The command that opens the wizard.
inline constexpr int kWizardCommand = 9194;
// The style folder and the style the wizard opens on.
inline constexpr const char* kStyleFolder = "data\\accent\\style\\";
inline constexpr const char* kFirstStyle = "data\\accent\\style\\Patio1.sty";

// Places the style; the objects pasted (none when the file could not be
// read). `parent` owns the reader's message.
std::vector<Object*> PlaceStyle(const QString& stylePath, QWidget* parent);

}  // namespace accentwiz

// The three pages. Each sets the frame's window text to "Accent Wizard"
// whenever it is shown.
class AccentWizPage : public WizardPage {
 public:
  using WizardPage::WizardPage;
  void OnEnter() override;
};

// Welcome.
class AccentWizPage1 : public AccentWizPage {
 public:
  static constexpr int kTemplateId = 9190;
  AccentWizPage1();

 protected:
  bool OnInitDialog() override;
};

// The style: its picture, which opens the style browser when clicked.
class AccentWizPage2 : public AccentWizPage {
 public:
  static constexpr int kTemplateId = 9191;
  static constexpr int kStyleId = 3301;
  AccentWizPage2();
  ~AccentWizPage2() override;

  // The style shown (stored path; empty: none).
  QString GetSelectedStyle() const;
  AccentStyle* GetStyleWindow() const { return style_; }

 protected:
  bool OnInitDialog() override;

 private:
  AccentStyle* style_ = nullptr;  // a child of the page
};

// Completion: Finish places the style of page 2.
class AccentWizPage3 : public AccentWizPage {
 public:
  static constexpr int kTemplateId = 9192;
  AccentWizPage3();
  bool Finish() override;

 protected:
  bool OnInitDialog() override;
};
