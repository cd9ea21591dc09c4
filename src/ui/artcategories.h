#pragma once
// The library browser's category panel: the browser's title, the mode
// controls of plant or material browsing, a divider and a scrolling column
// of toggle buttons, one per category. Clicking a button makes its category
// current; "Search" first asks for the search: the plant search dialog in
// plant mode, ArtSearchDlg otherwise.
//
// The panel also owns the rule for company categories, which the
// information panel shares: a category (or value) text that begins with
// "[#COMPANY]" (any case) names a company, the text after those ten
// characters, and the company's logos are
//   data\logo\<name>.jpg      the large one,
//   data\logo\<name>_sm.tga   the small one on its category button,
// where <name> is the company's name without any "." and cut before the
// first ", inc" (any case).

#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui/uicontrol.h"

class ArtBrowser;
class ButtonList;
class Checkbox;
class RadioButton;
class Static;
class UIDivider;

class ArtCategories : public QWidget, public UIControl {
 public:
  // Mode commands.
  static constexpr int kModelsId = 101;
  static constexpr int kPicturesId = 102;
  static constexpr int kShowAllMaterialsId = 103;
  static constexpr int kCommonId = 104;
  static constexpr int kBotanicalId = 105;
  // Button i of the list has the command id 10000 + i.
  static constexpr int kFirstButtonId = 10000;
  // Strings.
  static constexpr int kShowTextId = 5362;       // "Show:"
  static constexpr int kModelsTextId = 5363;     // "Models"
  static constexpr int kPicturesTextId = 5364;   // "Pictures"
  static constexpr int kSortTextId = 9150;       // "Sort by:"
  static constexpr int kCommonTextId = 9151;     // "Common"
  static constexpr int kBotanicalTextId = 9152;  // "Botanical"
  static constexpr int kAllTextId = 9153;        // "All"
  static constexpr int kSearchTextId = 9154;     // "Search"
  static constexpr int kFavoritesTextId = 9155;  // "Favorites"
  static constexpr int kCustomTextId = 9156;     // "Custom"
  static constexpr int kShowAllTextId = 8455;    // "Show all material categories"

  // A child of the parent (shown with it), filled at once from the
  // browser's mode and folders, with the category's button pressed.
  ArtCategories(ArtBrowser& browser, QWidget* parent, const QString& title,
                const QString& category);
  ~ArtCategories() override;

  // Rebuilds the category buttons from the browser's folders and presses
  // the one of the category (empty or unknown: the first button, which
  // then becomes the browser's category).
  void BuildButtons(const QString& category);
  // Presses that category's button alone (see BuildButtons for a name
  // without a button).
  void SelectButton(const QString& category);
  // A category button's command (10000 + index).
  void OnCategoryButton(int id);
  // A mode control's command (101 to 105).
  void OnModeCommand(int id);

  // ---- Company categories.

  // True for a company text; on request its two logo paths.
  static bool IsCompanyCategory(const QString& text, QString* largeLogo = nullptr,
                                QString* smallLogo = nullptr);
  // The company's name of a company text (empty for other texts).
  static QString CompanyName(const QString& text);

  // The order of the buttons' names: every ordinary name before every
  // company name, each group in case-insensitive order.
  static void SortCategoryNames(QStringList& names);

  // ---- Read by the browser and the tests.

  ButtonList* GetButtonList() const { return buttons_; }
  // The buttons' category names, in button order.
  QStringList GetButtonNames() const;
  // The names of the pressed buttons.
  QStringList GetPressedNames() const;
  const QString& GetTitle() const { return title_; }
  RadioButton* GetModelsButton() const { return models_; }
  RadioButton* GetPicturesButton() const { return pictures_; }
  RadioButton* GetCommonButton() const { return common_; }
  RadioButton* GetBotanicalButton() const { return botanical_; }
  Checkbox* GetShowAllBox() const { return showAll_; }
  QWidget* GetTitleWindow() const { return titleWnd_; }

  // UIControl.
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ArrangeControls();
  // The category names of the browser's folders and the names of its
  // folders inside the user's custom data, each in button order.
  void CollectNames(QStringList& names, QStringList& customNames) const;
  void PressButton(const QString& name, bool on);

  ArtBrowser& browser_;
  QString title_;
  QWidget* titleWnd_ = nullptr;
  Static* showText_ = nullptr;
  RadioButton* models_ = nullptr;
  RadioButton* pictures_ = nullptr;
  Static* sortText_ = nullptr;
  RadioButton* common_ = nullptr;
  RadioButton* botanical_ = nullptr;
  Checkbox* showAll_ = nullptr;
  UIDivider* divider_ = nullptr;
  ButtonList* buttons_ = nullptr;
};
