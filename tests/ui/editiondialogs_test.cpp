// The welcome, show/hide and graphics settings dialogs in both editions:
// the photo edition's welcome dialog has no sixth link (not drawn, not
// lit, not hit), its show/hide dialog lists its ten photo object types
// without categories, and its graphics settings hide two boxes whose
// values are still exchanged and stored.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <vector>

#include "app/graphicssettingsdlg.h"
#include "app/showhidedlg.h"
#include "app/welcomedlg.h"
#include "app/welcomemenu.h"
#include "core/sceneobjectlist.h"
#include "platform/profile.h"
#include "render/nulldevice.h"
#include "settingsdlgfixture.h"
#include "support/scenecmdfixture.h"
#include "support/scopededition.h"
#include "ui/showhidelist.h"

namespace {

const char* EditionName(Edition edition) {
  return edition == Edition::Photo ? "photo edition" : "full edition";
}

// ---------------------------------------------------------------------------
// The welcome dialog

// The middle of the sixth link's text, where only that link lies.
const QPoint kSixthLink(380, 395);

void ClickAt(QWidget& widget, const QPoint& point) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), widget.mapToGlobal(QPointF(point)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

// Pixels that differ between two pictures of one size inside the rectangle.
int DifferentPixels(const QImage& a, const QImage& b, const QRect& rect) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    }
  }
  return count;
}

TEST(EditionWelcomeDlg, TheSixthLinkExistsOnlyInTheFullEdition) {
  struct Case {
    Edition edition;
    int sixth;  // what the sixth link's place hits
    int units;  // the template's height in dialog units
  };
  const Case cases[] = {{Edition::Pro, IntroDlg::kPhotoEditionArea, 258},
                        {Edition::Photo, -1, 229}};
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    ScopedEdition edition(c.edition);
    EXPECT_EQ(IntroDlg::HitTest(kSixthLink), c.sixth);
    EXPECT_EQ(IntroDlg::GetHotRect(IntroDlg::kPhotoEditionArea).isNull(), c.sixth < 0);
    EXPECT_EQ(IntroDlg::TemplateUnits(), QSize(334, c.units));
    // Where the tutorials' and the sixth link's rectangles overlap, the
    // tutorials win in both; the other links are where they were.
    EXPECT_EQ(IntroDlg::HitTest(QPoint(300, 370)), IntroDlg::kTutorialsArea);
    for (int area : {0, 1, 2, 3, 4, 6}) {
      EXPECT_EQ(IntroDlg::HitTest(IntroDlg::GetTextRect(area).center()), area);
    }
    EXPECT_EQ(IntroDlg::HitTest(QPoint(300, 224)), 2) << "the sample design is looked at first";
  }
}

TEST(EditionWelcomeDlg, TheSixthRowNeitherLightsNorEndsTheDialogInThePhotoEdition) {
  struct Case {
    Edition edition;
    int hover;
    bool ends;
  };
  const Case cases[] = {{Edition::Pro, IntroDlg::kPhotoEditionArea, true},
                        {Edition::Photo, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    ScopedEdition edition(c.edition);
    IntroDlg dialog(nullptr);
    int result = 1000;
    QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
    dialog.show();
    dialog.TrackMouse(kSixthLink);
    EXPECT_EQ(dialog.GetHoverArea(), c.hover);
    ClickAt(dialog, kSixthLink);
    EXPECT_EQ(dialog.isVisible(), !c.ends);
    EXPECT_EQ(result, c.ends ? WelcomeMenu::kDesignOverPhoto : 1000);
    // The window is the picture's size in both.
    EXPECT_EQ(dialog.size(), QSize(IntroDlg::kWidth, IntroDlg::kHeight));
  }
}

TEST(EditionWelcomeDlg, ThePhotoEditionDrawsEveryRowButTheSixth) {
  auto paint = [](Edition which) {
    ScopedEdition edition(which);
    IntroDlg dialog(nullptr);
    dialog.TrackMouse(QPoint(-1, -1));
    return dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  };
  const QImage full = paint(Edition::Pro);
  const QImage photo = paint(Edition::Photo);
  ASSERT_EQ(full.size(), photo.size());
  ScopedEdition edition(Edition::Pro);
  // The sixth row's text is missing; everything else is drawn alike.
  const QRect sixth = IntroDlg::GetTextRect(IntroDlg::kPhotoEditionArea);
  EXPECT_GT(DifferentPixels(full, photo, sixth), 0);
  EXPECT_EQ(DifferentPixels(full, photo, QRect(0, 0, full.width(), sixth.top())), 0);
  EXPECT_EQ(DifferentPixels(full, photo,
                            QRect(0, sixth.bottom() + 1, full.width(),
                                  full.height() - sixth.bottom() - 1)),
            0);
}

// ---------------------------------------------------------------------------
// The show/hide dialog

const QString kShowHideSection = QStringLiteral("Settings");
const QString kShowHideKey = QStringLiteral("ShowHideSettings");

class EditionShowHideDlgTest : public SceneCommandTest {
 protected:
  EditionShowHideDlgTest() { StartScene({}); }
  ~EditionShowHideDlgTest() override {
    platform::GetProfile().WriteProfileBinary(kShowHideSection, kShowHideKey, QByteArray());
  }

  static QStringList Rows(const ShowHideDlg& dialog) {
    QStringList out;
    for (int row = 0; row < dialog.GetList()->RowCount(); ++row) {
      out << dialog.GetList()->GetRowText(row);
    }
    return out;
  }
};

TEST_F(EditionShowHideDlgTest, ThePhotoEditionListsItsTenTypesWithoutCategories) {
  ScopedEdition photo(Edition::Photo);
  std::vector<uint32_t> filter;
  HideType(filter, kClassPhotoText);
  scene->SetTypeFilters(filter);
  const QByteArray stored("\1\1\1\1\1\1\1", 7);
  platform::GetProfile().WriteProfileBinary(kShowHideSection, kShowHideKey, stored);

  ShowHideDlg dialog(nullptr);
  EXPECT_EQ(Rows(dialog),
            QStringList({"Plants", "Lights", "Regions", "Pictures", "Accessories", "Edging",
                         "Retaining Walls", "Masks", "Text", "3D Designs"}));
  std::vector<int> classes;
  for (const ShowHideDlg::Entry& entry : dialog.GetEntries()) classes.push_back(entry.classId);
  EXPECT_EQ(classes, std::vector<int>({kClassPhotoPlant, kClassPhotoLight, kClassPhotoRegion,
                                       kClassPhotoPicture, kClassPhotoAccessory,
                                       kClassPhotoEdging, kClassPhotoRetWall, kClassPhotoMask,
                                       kClassPhotoText, kClassPhotoDesign}));
  for (int row = 0; row < dialog.GetList()->RowCount(); ++row) {
    EXPECT_FALSE(dialog.GetList()->GetRowFlags(row) & ShowHideListCtrl::kGroup) << row;
  }
  EXPECT_TRUE(dialog.GetEntries()[8].hidden) << "the scene's filter";

  // Ticking and unticking work as in the full edition.
  dialog.OnCell(0, 1);                               // hide the plants
  dialog.OnCell(9, 2);                               // lock the 3D designs
  dialog.OnCell(8, 1);                               // show the text again
  dialog.OnCell(0, ShowHideListCtrl::kGroupToggle);  // a type has nothing to fold
  EXPECT_EQ(Rows(dialog).size(), 10);
  const std::vector<uint32_t> made = dialog.MakeFilter();
  EXPECT_TRUE(FindHiddenType(made, kClassPhotoPlant));
  EXPECT_TRUE(FindFrozenType(made, kClassPhotoDesign));
  EXPECT_FALSE(FindHiddenType(made, kClassPhotoText));
  EXPECT_NE(dialog.MakeCommand(), nullptr);
  // OK leaves the full edition's stored categories as they were.
  dialog.accept();
  QByteArray after;
  platform::GetProfile().GetProfileBinary(kShowHideSection, kShowHideKey, &after);
  EXPECT_EQ(after, stored);
}

TEST_F(EditionShowHideDlgTest, TheFullEditionKeepsItsCategories) {
  ScopedEdition full(Edition::Pro);
  ShowHideDlg dialog(nullptr);
  const QStringList rows = Rows(dialog);
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.first(), QStringLiteral("Building"));
  EXPECT_FALSE(rows.contains(QStringLiteral("3D Designs")));
}

// ---------------------------------------------------------------------------
// The graphics settings

class EditionGraphicsSettingsTest : public SettingsDialogTest {
 protected:
  EditionGraphicsSettingsTest() { previousDevice_ = SetDevice(&device); }
  ~EditionGraphicsSettingsTest() override { SetDevice(previousDevice_); }

  NullDevice device;

 private:
  Device* previousDevice_ = nullptr;
};

TEST_F(EditionGraphicsSettingsTest, ThePhotoEditionHidesTwoBoxesButKeepsTheirValues) {
  GraphicsFacts lowCard = FullCard();
  lowCard.highQuality = false;  // no region edge effects on this card
  struct Case {
    Edition edition;
    const char* card;
    GraphicsFacts facts;
    bool hidden;
  };
  const Case cases[] = {
      {Edition::Pro, "full card", FullCard(), false},
      {Edition::Photo, "full card", FullCard(), true},
      {Edition::Pro, "card without region edges", lowCard, false},
      {Edition::Photo, "card without region edges", lowCard, true},
  };
  settings.bumpMapping = true;
  settings.regionEdgeEffects = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    SCOPED_TRACE(c.card);
    ScopedEdition edition(c.edition);
    HardwareSettings dialog(nullptr, c.facts);
    for (int option = 0; option < HardwareSettings::kOptionCount; ++option) {
      const bool hiddenOption =
          option == HardwareSettings::kRegionEdges || option == HardwareSettings::kBumpMapping;
      EXPECT_EQ(dialog.GetBox(option)->isHidden(), hiddenOption && c.hidden) << option;
    }
    // The hidden boxes still hold the stored values (the region edges only
    // where the card can do them).
    EXPECT_TRUE(dialog.GetBox(HardwareSettings::kBumpMapping)->isChecked());
    EXPECT_EQ(dialog.GetBox(HardwareSettings::kRegionEdges)->isChecked(), c.facts.highQuality);
  }
}

TEST_F(EditionGraphicsSettingsTest, ThePhotoEditionStillExchangesAndStoresTheHiddenValues) {
  ScopedEdition photo(Edition::Photo);
  struct Case {
    const char* name;
    int level;    // the quality chosen, or -1 for none
    bool stored;  // bump mapping and region edges as OK stores them
  };
  const Case cases[] = {
      {"kept as they were", -1, true},
      {"the Good preset clears them", HardwareSettings::kGood, false},
      {"the Best preset sets them", HardwareSettings::kBest, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.bumpMapping = true;
    settings.regionEdgeEffects = true;
    settings.improvedWater = false;
    HardwareSettings dialog(nullptr, FullCard());
    if (c.level >= 0) {
      QComboBox* combo = dialog.GetQualityCombo();
      combo->setCurrentIndex(c.level);
      emit combo->activated(c.level);
    }
    EXPECT_EQ(dialog.GetBox(HardwareSettings::kBumpMapping)->isChecked(), c.stored);
    dialog.accept();
    EXPECT_EQ(settings.bumpMapping, c.stored);
    EXPECT_EQ(settings.regionEdgeEffects, c.stored);
  }
}

}  // namespace
