// The library browser's category panel: the buttons a small library gives
// (sorted, company categories last with their logos, the user's folders,
// "All" and "Search"), the company rule the information panel shares, the
// two searches and their Cancel, and the plant and material mode controls.
#include "ui/artcategories.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/settings.h"
#include "support/scopededition.h"
#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "platform/profile.h"
#include "render/picturefile.h"
#include "support/fakeapp.h"
#include "ui/artbrowser.h"
#include "ui/artsearchdlg.h"
#include "ui/bitmap.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/plantsearchdlgs.h"
#include "ui/statics.h"
#include "ui/tooltip.h"

namespace {

// Runs browsers over small libraries that each test writes for itself, with its own profile,
// information table and file manager. The constructor swaps these into the global places and the
// destructor swaps them back.
class ArtCategoriesTest : public testing::Test {
 protected:
  ArtCategoriesTest() {
    static int run = 0;
    previousProfile_ = platform::GetProfile().DisplayName();
    // The counter gives each test in the run a profile name of its own, so a sort choice or search
    // stored by one is not read by the next. It must be set before the settings are made below.
    platform::SetProfileName(QStringLiteral("Hortane Art Categories Test %1").arg(++run));
    previousFiles_ = SetSuperFileMgr(&files_);
    previousInfo_ = ArtBrowser::SetResourceInfo(&info);
    ArtBrowser::ResetStates();
    settings = std::make_unique<Settings>();
    QDir().mkpath(app.CustomDataFolder());
  }
  ~ArtCategoriesTest() override {
    // Taken down in reverse order: the settings go while the test's profile is still the current
    // one, and the earlier profile returns last.
    settings.reset();
    ArtBrowser::ResetStates();
    ArtBrowser::SetResourceInfo(previousInfo_);
    SetSuperFileMgr(previousFiles_);
    platform::SetProfileName(previousProfile_);
  }

  static void Write(const QString& path, const QByteArray& bytes) {
    // Writes anywhere, creating the folders on the way. An existing file is replaced, which
    // matters where a test rebuilds the same library in a loop.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  // Writes a real, decodable picture, unlike Write. The format is always PNG, whatever extension
  // the path has.
  static void WritePicture(const QString& path) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(40, 160, 60));
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(picture.save(path, "PNG"));
  }
  QString Program(const QString& relative) const { return app.programFolder + relative; }
  QString Custom(const QString& relative) const { return app.CustomDataFolder() + relative; }

  // A library folder of models with its information file (tab-separated
  // lines), read into the table.
  void MakeLibrary(const QString& folder, const QStringList& models, const QByteArray& inf) {
    // The folder uses forward slashes and must end with one, because the names are simply joined:
    // "tree/" and "Oak.qvm" give data/tree/Oak.qvm.
    for (const QString& model : models) Write(Program("data/" + folder + model), "model");
    // Empty information means a library without an .inf file: the models are there, but nothing
    // describes them.
    if (inf.isEmpty()) return;
    Write(Program("data/" + folder + "library.inf"), inf);
    // The table expects the library's backslash form, so "tree/" becomes data\tree\library.inf.
    // replace() changes the string in place, hence the copy.
    ASSERT_TRUE(info.LoadFile("data\\" + QString(folder).replace('/', '\\') + "library.inf"));
  }

  // A small logo with some transparency, where the company's buttons look.
  void MakeLogo(const QString& name) {
    QImage logo(16, 8, QImage::Format_ARGB32);
    logo.fill(qRgba(20, 120, 40, 200));
    // The button looks for the small logo, named after the company with "_sm.tga" added. The 16 x
    // 8 size is checked again in the caption test.
    Write(Program("data/logo/" + name + "_sm.tga"), WriteTga(logo, true));
  }

  // Returns all pressed names, so comparing with a one-name list also proves that no other button
  // is down.
  static QStringList Pressed(const ArtCategories& panel) { return panel.GetPressedNames(); }

  // What a click on a category's button does: the toggle flips, then the
  // panel hears of it.
  static void Click(ArtCategories& panel, const QString& name) {
    ButtonList* list = panel.GetButtonList();
    // The position in the names is also the position of the button and its offset from
    // kFirstButtonId. An absent name gives -1 and is caught by the check below.
    const int index = panel.GetButtonNames().indexOf(name);
    ASSERT_GE(index, 0) << name.toStdString();
    Toggle* button = list->GetButton(index);
    // Flipped before the panel is told, as a real click does. Clicking a pressed button therefore
    // releases it first, and the panel has to press it again.
    button->SetChecked(!button->IsChecked());
    panel.OnCategoryButton(ArtCategories::kFirstButtonId + index);
  }

  // Runs the step on the next modal dialog, once it is up.
  static void OnNextDialog(std::function<void(QDialog&)> step) {
    QTimer::singleShot(0, [step] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) step(*dialog);
    });
  }

  // The category buttons come from the information table and the folders, so the library has to be
  // written and loaded before this is called.
  std::unique_ptr<ArtBrowser> OpenTrees(const QString& selection = QString(), int context = 1) {
    return std::make_unique<ArtBrowser>(nullptr, std::vector<int>{ArtBrowser::kModel}, selection,
                                        QStringList{QStringLiteral("data\\tree\\")},
                                        QStringLiteral("Trees"), context);
  }

  FakeApp app;
  ResourceInfo info;
  // Held by pointer so that it can be made after the test profile is named and destroyed before
  // the old name returns.
  std::unique_ptr<Settings> settings;

 private:
  SuperFileMgr files_;
  SuperFileMgr* previousFiles_ = nullptr;
  ResourceInfo* previousInfo_ = nullptr;
  QString previousProfile_;
};

// Oak is in two categories, so its row alone gives "Trees" and shares "Shrubs" with Box, which
// must not add a second button. Fir's category is excluded. Pine and Ash carry the company mark.
const QByteArray kTreeInfo =
    "File\tCategory\tHeight\n"
    "EXCLUDE\tHidden\n"
    "Oak.qvm\tTrees,Shrubs\t10\n"
    "Elm.qvm\tannuals\t5\n"
    "Fir.qvm\tHidden\t7\n"
    "Box.qvm\tShrubs\t2\n"
    "Pine.qvm\t[#COMPANY]Acme Nurseries\t3\n"
    "Ash.qvm\t[#COMPANY]Birch & Co.\t3\n";

TEST_F(ArtCategoriesTest, ButtonsOfALibrary) {
  struct Case {
    const char* name;
    QByteArray inf;
    QStringList userFiles;  // under the custom-data copy of the folder
    QStringList buttons;
  };
  const QString acme = QStringLiteral("[#COMPANY]Acme Nurseries");
  const QString birch = QStringLiteral("[#COMPANY]Birch & Co.");
  const std::vector<Case> cases = {
      // Ordinary names sorted ignoring case, companies after them, then the user's folders, "All"
      // and "Search". Items of an excluded category give no button.
      {"categories, companies and user folders",
       kTreeInfo,
       {"Custom/Mine.qvm", "Oaks/Red.qvm"},
       {"annuals", "Shrubs", "Trees", acme, birch, "Custom", "Favorites", "Oaks", "All",
        "Search"}},
      // Without information and user items: the Favorites folder is always
      // there.
      {"only the Favorites folder", QByteArray(), {}, {"Favorites", "All", "Search"}},
      // A user folder without items of the kinds is left out.
      {"a user folder of other files", QByteArray(), {"Notes/readme.txt"},
       {"Favorites", "All", "Search"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both copies of the folder are removed before the tables are read again, so the previous
    // row's library.inf can't bring its categories back.
    QDir(Program("data/tree")).removeRecursively();
    QDir(Custom("tree")).removeRecursively();
    info.LoadAll();
    MakeLibrary("tree/", {"Oak.qvm", "Elm.qvm", "Fir.qvm", "Box.qvm", "Pine.qvm", "Ash.qvm"},
                c.inf);
    // Written before the browser opens, since the user's folders are looked up on disk when the
    // buttons are made.
    for (const QString& file : c.userFiles) Write(Custom("tree/" + file), "model");
    ArtBrowser::ResetStates();
    const std::unique_ptr<ArtBrowser> browser = OpenTrees();
    // The panel belongs to the browser, so the pointer is good only as long as the browser lives.
    ArtCategories* panel = browser->Categories();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetButtonNames(), c.buttons);
    // Opened on "All": its button alone is pressed.
    EXPECT_EQ(Pressed(*panel), QStringList{"All"});
  }
}

TEST_F(ArtCategoriesTest, ButtonCaptionsAndCompanyLogos) {
  // Pine and Ash bring in the two companies, one for the logo case and one for the fallback to
  // text.
  MakeLibrary("tree/", {"Oak.qvm", "Pine.qvm", "Ash.qvm"}, kTreeInfo);
  Write(Custom("tree/Custom/Mine.qvm"), "model");
  // Acme has a logo; Birch has none.
  MakeLogo(QStringLiteral("Acme Nurseries"));
  const std::unique_ptr<ArtBrowser> browser = OpenTrees();
  ArtCategories* panel = browser->Categories();
  ButtonList* list = panel->GetButtonList();
  auto button = [&](const QString& name) {
    return list->GetButton(panel->GetButtonNames().indexOf(name));
  };
  Toggle* acme = button(QStringLiteral("[#COMPANY]Acme Nurseries"));
  ASSERT_NE(acme, nullptr);
  ASSERT_NE(acme->GetPicture(), nullptr);
  // The logo keeps the size of its file, while the button takes the fixed height for picture
  // buttons.
  EXPECT_EQ(acme->GetPicture()->Size(), QSize(16, 8));
  EXPECT_EQ(acme->height(), ButtonList::kPictureButtonHeight);
  // Without its logo a company's button names the company.
  Toggle* birch = button(QStringLiteral("[#COMPANY]Birch & Co."));
  ASSERT_NE(birch, nullptr);
  EXPECT_EQ(birch->GetPicture(), nullptr);
  // The caption drops the "[#COMPANY]" mark and keeps the ampersand as it is.
  EXPECT_EQ(birch->GetText(), QStringLiteral("Birch & Co."));
  EXPECT_EQ(button(QStringLiteral("Custom"))->GetText(), QStringLiteral("Custom"));
  EXPECT_EQ(button(QStringLiteral("Favorites"))->GetText(), QStringLiteral("Favorites"));
  EXPECT_EQ(button(QStringLiteral("All"))->GetText(), QStringLiteral("All"));
  EXPECT_EQ(button(QStringLiteral("Search"))->GetText(), QStringLiteral("Search"));
  EXPECT_EQ(button(QStringLiteral("Trees"))->GetText(), QStringLiteral("Trees"));
}

TEST_F(ArtCategoriesTest, CompanyCategoriesAndTheirLogos) {
  struct Case {
    const char* text;
    bool company;
    const char* name;
    const char* large;
    const char* small;
  };
  // "Acme Nurseries, Inc." loses its dots, giving "Acme Nurseries, Inc", and is then cut at ",
  // inc" in any letter case, which leaves "Acme Nurseries". ", INCORPORATED" starts the same way
  // and goes too. The shown name is never shortened. The mark counts only when it is complete and
  // at the very start, so "[#COMPANY" and a leading blank both fail.
  const Case cases[] = {
      // Every dot goes before the cut at ", inc".
      {"[#COMPANY]Acme Nurseries, Inc.", true, "Acme Nurseries, Inc.",
       "data\\logo\\Acme Nurseries.jpg", "data\\logo\\Acme Nurseries_sm.tga"},
      {"[#company]J.R. Plants", true, "J.R. Plants", "data\\logo\\JR Plants.jpg",
       "data\\logo\\JR Plants_sm.tga"},
      {"[#COMPANY]Green Co, INCORPORATED", true, "Green Co, INCORPORATED",
       "data\\logo\\Green Co.jpg", "data\\logo\\Green Co_sm.tga"},
      {"[#COMPANY]Sample Nursery", true, "Sample Nursery", "data\\logo\\Sample Nursery.jpg",
       "data\\logo\\Sample Nursery_sm.tga"},
      {"Trees", false, "", "", ""},
      {"[#COMPANY", false, "", "", ""},
      {" [#COMPANY]Late", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    // Filled beforehand to show that a name without the mark leaves the outputs alone; callers
    // can't count on them being cleared.
    QString large = QStringLiteral("unchanged"), small = QStringLiteral("unchanged");
    EXPECT_EQ(ArtCategories::IsCompanyCategory(text, &large, &small), c.company);
    // The two outputs are optional, and the answer must be the same without them.
    EXPECT_EQ(ArtCategories::IsCompanyCategory(text), c.company);
    EXPECT_EQ(ArtCategories::CompanyName(text), QString::fromUtf8(c.name));
    if (c.company) {
      EXPECT_EQ(large, QString::fromUtf8(c.large));
      EXPECT_EQ(small, QString::fromUtf8(c.small));
    } else {
      EXPECT_EQ(large, QStringLiteral("unchanged"));
    }
  }
}

TEST_F(ArtCategoriesTest, NamesSortCompaniesLast) {
  QStringList names = {"[#COMPANY]beta", "Trees", "annuals", "[#company]Alpha", "Shrubs",
                       "zinnias"};
  // Sorts in place and ignores case within both groups: "annuals" comes before "Shrubs", and
  // "Alpha" before "beta". The mark is recognized in lower case too, and each name keeps its own
  // spelling.
  ArtCategories::SortCategoryNames(names);
  EXPECT_EQ(names, (QStringList{"annuals", "Shrubs", "Trees", "zinnias", "[#company]Alpha",
                                "[#COMPANY]beta"}));
}

TEST_F(ArtCategoriesTest, OrdinaryCategoryBecomesCurrentWithItsButtonAlone) {
  MakeLibrary("tree/", {"Oak.qvm", "Elm.qvm"}, kTreeInfo);
  const std::unique_ptr<ArtBrowser> browser = OpenTrees();
  ArtCategories& panel = *browser->Categories();
  Click(panel, QStringLiteral("Trees"));
  EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("Trees"));
  EXPECT_EQ(Pressed(panel), QStringList{"Trees"});
  // Clicking it again leaves it current and pressed.
  Click(panel, QStringLiteral("Trees"));
  EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("Trees"));
  EXPECT_EQ(Pressed(panel), QStringList{"Trees"});
  // A name without a button presses the first one, which becomes current.
  panel.SelectButton(QStringLiteral("Nothing"));
  // "annuals" is first in sorted order, not in the order of the .inf rows. SelectButton changes
  // the browser's category as well as the button, so an unknown name moves the user to another
  // list.
  EXPECT_EQ(Pressed(panel), QStringList{"annuals"});
  EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("annuals"));
}

TEST_F(ArtCategoriesTest, TextSearchStoresTheTrimmedTextOrKeepsTheCategory) {
  MakeLibrary("tree/", {"Oak.qvm", "Elm.qvm"}, kTreeInfo);
  const std::unique_ptr<ArtBrowser> browser = OpenTrees();
  ArtCategories& panel = *browser->Categories();
  Click(panel, QStringLiteral("Trees"));

  // Cancelled: the category, its button and the search text stay.
  QString opened = QStringLiteral("(no dialog)");
  OnNextDialog([&opened](QDialog& dialog) {
    auto* search = dynamic_cast<ArtSearchDlg*>(&dialog);
    ASSERT_NE(search, nullptr);
    opened = search->GetEdit()->text();
    // Typed before cancelling, so that text slipping past Cancel would show up in the browser's
    // search text.
    search->GetEdit()->setText(QStringLiteral("never"));
    search->reject();
  });
  // Returns after the step above has closed the dialog, so the checks can follow directly.
  Click(panel, QStringLiteral("Search"));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("Trees"));
  // The click had pressed "Search" and not "Trees", so on Cancel the panel must restore the
  // buttons as well as keep the category.
  EXPECT_EQ(Pressed(panel), QStringList{"Trees"});
  EXPECT_TRUE(browser->GetSearchText().isEmpty());

  // Searched: the text without its spaces, "Search" current and alone.
  OnNextDialog([](QDialog& dialog) {
    auto* search = dynamic_cast<ArtSearchDlg*>(&dialog);
    ASSERT_NE(search, nullptr);
    search->GetEdit()->setText(QStringLiteral("  oak "));
    search->accept();
  });
  Click(panel, QStringLiteral("Search"));
  EXPECT_EQ(browser->GetSearchText(), QStringLiteral("oak"));
  EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("Search"));
  EXPECT_EQ(Pressed(panel), QStringList{"Search"});

  // The next search opens on the context's text.
  OnNextDialog([&opened](QDialog& dialog) {
    // The reference cast throws if another dialog came up, so the step needs no separate check.
    opened = dynamic_cast<ArtSearchDlg&>(dialog).GetEdit()->text();
    dialog.reject();
  });
  Click(panel, QStringLiteral("Search"));
  EXPECT_EQ(opened, QStringLiteral("oak"));
  // "Search" was already pressed and the click released it. After Cancel it has to be pressed
  // again.
  EXPECT_EQ(Pressed(panel), QStringList{"Search"});
}

TEST_F(ArtCategoriesTest, PlantSearchStoresTheLibraryCriteria) {
  WritePicture(Program("data/plant_picture/Rose.png"));
  ArtBrowser browser(nullptr, {ArtBrowser::kPicture}, QString(), {QStringLiteral("data\\plant\\")},
                     QStringLiteral("Plants"), 7);
  ASSERT_TRUE(browser.IsPlantMode());
  ArtCategories& panel = *browser.Categories();
  // An empty selection opens on the pictures.
  ASSERT_NE(panel.GetPicturesButton(), nullptr);
  // The models button is its counterpart: exactly one of the two is ticked. The "show all" box
  // belongs to material mode and is null here.
  EXPECT_TRUE(panel.GetPicturesButton()->IsChecked());
  EXPECT_FALSE(panel.GetModelsButton()->IsChecked());
  EXPECT_TRUE(panel.GetCommonButton()->IsChecked());
  EXPECT_EQ(panel.GetShowAllBox(), nullptr);

  // Cancelled: the criteria stay as they were.
  OnNextDialog([](QDialog& dialog) {
    auto* search = dynamic_cast<PlantSearchDlg*>(&dialog);
    ASSERT_NE(search, nullptr);
    search->GetCommonEdit()->setText(QStringLiteral("never"));
    search->reject();
  });
  Click(panel, QStringLiteral("Search"));
  EXPECT_TRUE(settings->GetLibraryPlantSearch().commonName.isEmpty());
  EXPECT_EQ(browser.GetCurrentCategory(), QStringLiteral("All"));
  EXPECT_EQ(Pressed(panel), QStringList{"All"});

  OnNextDialog([](QDialog& dialog) {
    auto* search = dynamic_cast<PlantSearchDlg*>(&dialog);
    ASSERT_NE(search, nullptr);
    search->GetCommonEdit()->setText(QStringLiteral(" rose "));
    // Clearing the first zone's box turns off zones[0] and with it allZones. The types are
    // untouched, so allTypes stays on.
    search->Item<QCheckBox>(PlantCriteriaDlg::kZoneIds[0])->setChecked(false);
    search->accept();
  });
  Click(panel, QStringLiteral("Search"));
  // A reference into the settings object, which the fixture keeps alive until after the test. The
  // stored name has lost the blanks around " rose ".
  const PlantSearchCriteria& stored = settings->GetLibraryPlantSearch();
  EXPECT_EQ(stored.commonName, QStringLiteral("rose"));
  EXPECT_FALSE(stored.zones[0]);
  EXPECT_FALSE(stored.allZones);
  EXPECT_TRUE(stored.allTypes);
  EXPECT_EQ(browser.GetCurrentCategory(), QStringLiteral("Search"));
  // Select Plants keeps its own criteria.
  EXPECT_TRUE(settings->GetDesignPlantSearch().commonName.isEmpty());
}

TEST_F(ArtCategoriesTest, PlantModeControlsSwitchTheBrowser) {
  WritePicture(Program("data/plant_picture/Rose.png"));
  Write(Program("data/plant/Oak.qvm"), "model");
  ArtBrowser browser(nullptr, {ArtBrowser::kPicture}, QString(), {QStringLiteral("data\\plant\\")},
                     QStringLiteral("Plants"), 8);
  ArtCategories* panel = browser.Categories();
  // "Models": the browser lists the plant model folders; the buttons are
  // built again.
  panel->GetModelsButton()->click();
  EXPECT_TRUE(browser.GetShowModels());
  EXPECT_TRUE(panel->GetModelsButton()->IsChecked());
  bool plantFolder = false;
  // The resolved folders are paths on this machine, so the separators are unified and just the end
  // is compared, ignoring case.
  for (const QString& folder : browser.GetResolvedFolders()) {
    plantFolder = plantFolder || QDir::fromNativeSeparators(folder).replace('\\', '/').endsWith(
                                     QStringLiteral("data/plant/"), Qt::CaseInsensitive);
  }
  EXPECT_TRUE(plantFolder) << browser.GetResolvedFolders().join(' ').toStdString();
  // Asked for again, because switching to the models rebuilds the buttons; pointers to the old
  // ones must not be kept.
  panel = browser.Categories();
  // The names before these two depend on the library, but "All" and "Search" close the list in any
  // mode.
  EXPECT_EQ(panel->GetButtonNames().mid(panel->GetButtonNames().size() - 2),
            (QStringList{"All", "Search"}));

  // "Botanical": the browser sorts by botanical name, and the setting is
  // stored in the profile.
  panel->GetBotanicalButton()->click();
  EXPECT_TRUE(browser.GetSortByBotanical());
  EXPECT_TRUE(settings->sortPlantsByBot);
  // The default of -1 can't be mistaken for a stored 0 or 1, so a missing entry fails the check.
  EXPECT_EQ(platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                 QStringLiteral("SortPlantsByBot"), -1),
            1);
  panel->GetCommonButton()->click();
  EXPECT_FALSE(browser.GetSortByBotanical());
  EXPECT_FALSE(settings->sortPlantsByBot);

  // A later browser opens with "Botanical" ticked when the option is on.
  settings->SetSortPlantsByBot(true);
  // Context 9 has no remembered state here, so the ticked button can come only from the settings.
  ArtBrowser again(nullptr, {ArtBrowser::kPicture}, QString(), {QStringLiteral("data\\plant\\")},
                   QStringLiteral("Plants"), 9);
  EXPECT_TRUE(again.Categories()->GetBotanicalButton()->IsChecked());
  EXPECT_FALSE(again.Categories()->GetCommonButton()->IsChecked());
}

// The photo edition's plant pane: "Sort by:" with its two choices, and
// nothing about models or pictures.
TEST_F(ArtCategoriesTest, PhotoEditionPlantPaneOffersOnlyTheSort) {
  ScopedEdition photo(Edition::Photo);
  WritePicture(Program("data/plant_picture/Rose.png"));
  Write(Program("data/plant/Oak.qvm"), "model");
  // The selected model would start other editions with the models shown. Here the pane has no
  // button for them, and the last check confirms that they stay off.
  ArtBrowser browser(nullptr, {ArtBrowser::kPicture}, QStringLiteral("data\\plant\\Oak.qvm"),
                     {QStringLiteral("data\\plant\\")}, QStringLiteral("Plants"), 12);
  ASSERT_TRUE(browser.IsPlantMode());
  ArtCategories* panel = browser.Categories();
  EXPECT_EQ(panel->GetModelsButton(), nullptr);
  EXPECT_EQ(panel->GetPicturesButton(), nullptr);
  ASSERT_NE(panel->GetCommonButton(), nullptr);
  ASSERT_NE(panel->GetBotanicalButton(), nullptr);
  EXPECT_TRUE(panel->GetCommonButton()->IsChecked());
  panel->GetBotanicalButton()->click();
  EXPECT_TRUE(browser.GetSortByBotanical());
  EXPECT_FALSE(browser.GetShowModels());
}

TEST_F(ArtCategoriesTest, MaterialModeShowsAllCategoriesOnRequest) {
  // Bark lies in the folder the browser is opened on. Grass lies in a folder that isn't named when
  // opening.
  WritePicture(Program("data/terrain/Grass.png"));
  WritePicture(Program("data/region/Bark.png"));
  // The marker is written in lower case here and works as well as "#MATERIAL".
  ArtBrowser browser(nullptr, {ArtBrowser::kPicture}, QString(),
                     {QStringLiteral("#material"), QStringLiteral("data\\region\\")},
                     QStringLiteral("Materials"), 11);
  ASSERT_TRUE(browser.IsMaterialMode());
  ArtCategories* panel = browser.Categories();
  ASSERT_NE(panel->GetShowAllBox(), nullptr);
  EXPECT_EQ(panel->GetModelsButton(), nullptr);
  EXPECT_EQ(panel->GetShowAllBox()->GetState(), Checkbox::kUnchecked);
  // Compared with this count and not with a fixed number, so the set of optional folders can
  // change without touching the test.
  const qsizetype before = browser.GetResolvedFolders().size();
  panel->GetShowAllBox()->click();
  EXPECT_TRUE(browser.GetShowAllMaterials());
  EXPECT_GT(browser.GetResolvedFolders().size(), before);
  // The second click must take away exactly what the first one added.
  panel->GetShowAllBox()->click();
  EXPECT_FALSE(browser.GetShowAllMaterials());
  EXPECT_EQ(browser.GetResolvedFolders().size(), before);
}

TEST_F(ArtCategoriesTest, PanelShowsTheBrowsersTitle) {
  MakeLibrary("tree/", {"Oak.qvm"}, kTreeInfo);
  const std::unique_ptr<ArtBrowser> browser = OpenTrees();
  ArtCategories* panel = browser->Categories();
  // The title is the text given to the browser when it was opened, not the name of a category.
  EXPECT_EQ(panel->GetTitle(), QStringLiteral("Trees"));
  EXPECT_EQ(panel->GetWnd(), panel);
  // Laid out by the browser: the buttons below the title, inside the panel.
  browser->resize(720, 520);
  browser->show();
  // The new size takes effect through events, so the geometry is read only after they have run.
  QCoreApplication::processEvents();
  const QRect list = panel->GetButtonList()->geometry();
  EXPECT_GT(list.top(), panel->GetTitleWindow()->geometry().bottom());
  EXPECT_LE(list.bottom(), panel->height());
  // Guards against a list that lies in the right place but has been squeezed to almost nothing.
  EXPECT_GT(list.height(), 100);
  browser->hide();
}

}  // namespace
