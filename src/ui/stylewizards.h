#pragma once
// The deck, house, pond and swimming pool wizards, and the placing of a
// style that they share with the accent wizard.
//
// Each wizard has three pages: a welcome, the style (a picture of the
// chosen style that opens the style browser when clicked) and a completion
// page whose Finish places the style. The four differ only in their data
// (StyleWizardDef): names, texts, style window, default style, and which
// objects of the style are dropped and which set its centre.
//
// Placing a style reads the style file (a copied selection) into a new
// list, drops the objects of the dropped classes, pastes the rest into the
// design as one undoable step named after the wizard and moves them so
// that the centre of the outlines of the centre classes lands on the
// middle of the lot at height 0. Before pasting, the view frames the lot
// (the saved views are kept), point editing ends and the move tool is
// taken, so that the user can drag the style into place. A style that
// cannot be read (the reader reports it with its path) or leaves nothing
// to paste changes nothing: no step, no change of selection or tool.

#include <QString>
#include <memory>
#include <vector>

#include "ui/wizarddlg.h"

class Object;
class QWidget;
class WizardStyleWindow;

namespace stylewizards {

// How a style is placed.
struct PlaceOptions {
  // The string id of the wizard's name: its undo step.
  int nameId = 0;
  // Objects of these classes (and of classes derived from them) are left
  // out before pasting.
  std::vector<int> droppedClasses;
  // The outlines of objects of these classes set the centre; none found:
  // the centre is the origin.
  std::vector<int> centreClasses;
};

// Places the style; the objects pasted (none when the file could not be
// read or nothing was left). `parent` owns the reader's message.
std::vector<Object*> PlaceStyleObjects(const QString& stylePath, QWidget* parent,
                                       const PlaceOptions& options);

// What tells one of the four wizards from another.
struct StyleWizardDef {
  int command;     // the menu command
  int nameId;      // window text and undo step
  int welcomeId;   // the three template ids
  int styleId;
  int finishId;
  // The welcome page: title and first paragraph.
  const char* welcomeTitle;
  const char* welcomeText;
  // The style page: title, body, and the line above the picture.
  const char* styleTitle;
  const char* styleText;
  const char* styleHint;
  // The completion page: title, two paragraphs and the last line.
  const char* finishTitle;
  const char* finishText1;
  const char* finishText2;
  const char* finishHint;
  // The style shown when the wizard opens.
  const char* defaultStyle;
  // The style window of the wizard's kind.
  std::unique_ptr<WizardStyleWindow> (*makeStyleWindow)();
  PlaceOptions (*placeOptions)();
};

const StyleWizardDef& DeckWizard();
const StyleWizardDef& HouseWizard();
const StyleWizardDef& PondWizard();
const StyleWizardDef& PoolWizard();

}  // namespace stylewizards

// The pages, shared by the four wizards. Each sets the frame's window text
// to the wizard's name whenever it is shown.
class StyleWizPage : public WizardPage {
 public:
  StyleWizPage(const stylewizards::StyleWizardDef& wizard, int templateId, bool hasPicture);
  void OnEnter() override;
  const stylewizards::StyleWizardDef& Definition() const { return wizard_; }

 private:
  const stylewizards::StyleWizardDef& wizard_;
};

// Welcome.
class StyleWelcomePage : public StyleWizPage {
 public:
  explicit StyleWelcomePage(const stylewizards::StyleWizardDef& wizard);

 protected:
  bool OnInitDialog() override;
};

// The style: its picture, which opens the style browser when clicked.
class StyleChoicePage : public StyleWizPage {
 public:
  static constexpr int kStyleId = 3301;
  explicit StyleChoicePage(const stylewizards::StyleWizardDef& wizard);
  ~StyleChoicePage() override;

  // The style shown (stored path; empty: none).
  QString GetSelectedStyle() const;
  WizardStyleWindow* GetStyleWindow() const { return style_; }

 protected:
  bool OnInitDialog() override;

 private:
  WizardStyleWindow* style_ = nullptr;  // a child of the page
};

// Completion: Finish places the style of the style page.
class StyleFinishPage : public StyleWizPage {
 public:
  explicit StyleFinishPage(const stylewizards::StyleWizardDef& wizard);
  bool Finish() override;

 protected:
  bool OnInitDialog() override;
};

// The page classes by name, as the wizard table lists them.
#define HORTANE_STYLE_WIZARD_PAGES(Prefix, Def, Id1, Id2, Id3)                  \
  class Prefix##WizPage1 : public StyleWelcomePage {                            \
   public:                                                                      \
    static constexpr int kTemplateId = Id1;                                     \
    Prefix##WizPage1() : StyleWelcomePage(stylewizards::Def()) {}               \
  };                                                                            \
  class Prefix##WizPage2 : public StyleChoicePage {                             \
   public:                                                                      \
    static constexpr int kTemplateId = Id2;                                     \
    Prefix##WizPage2() : StyleChoicePage(stylewizards::Def()) {}                \
  };                                                                            \
  class Prefix##WizPage3 : public StyleFinishPage {                             \
   public:                                                                      \
    static constexpr int kTemplateId = Id3;                                     \
    Prefix##WizPage3() : StyleFinishPage(stylewizards::Def()) {}                \
  };

HORTANE_STYLE_WIZARD_PAGES(Deck, DeckWizard, 4408, 4409, 4410)
HORTANE_STYLE_WIZARD_PAGES(House, HouseWizard, 4014, 4015, 4016)
HORTANE_STYLE_WIZARD_PAGES(Pond, PondWizard, 4052, 4053, 4054)
HORTANE_STYLE_WIZARD_PAGES(Pool, PoolWizard, 4358, 4359, 4360)

#undef HORTANE_STYLE_WIZARD_PAGES
