// The library browser's information panel: the texts it shows for items
// with and without information, plants, missing files and no selection;
// which links may be opened; and the link and logo under the mouse.

#include "ui/artinfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QUrl>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "ui/artbrowser.h"
#include "util/paths.h"

namespace {

// Creates missing parent folders first. It returns void for the sake of ASSERT_TRUE, and a failure
// does not stop the caller.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// Delivers the event straight to the widget, so no real mouse is needed. sendEvent returns only
// after the widget has handled it, and a test can check the result on the next line.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint point) {
  // Qt reports no button as the cause of a move. The set of held buttons passed below contains the
  // left one only for a press.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button,
                    type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton)
                                                     : Qt::MouseButtons(Qt::NoButton),
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

TEST(ArtInfoLinkTest, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* link;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"http://example.com", true},
      {"https://example.com/path?q=1", true},
      {"  HTTPS://Example.com  ", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/file", false},
      {"www.example.com", false},
      {"/usr/bin/xterm", false},
      {"../index.html", false},
      {"http://", false},
      {"mailto:someone@example.com", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ArtInfo::IsOpenableLink(c.link), c.opened) << c.link;
}

// Builds a small library on disk and puts its own resource information, file manager and link
// opener in place of the global ones. TearDown has to undo each of these, since they point into
// the fixture.
class ArtInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    // The plural categories 7037 to 7040 and the singular ones 8611 to 8614 are in the same order.
    // The plant case expects "Trees, Shrubs" from the file to be shown as "Tree, Shrub".
    platform::AddStrings(QStringLiteral(
        "5308\tCurrent Selection:\n5322\tCurrent Selection: (none)\n5303\tBotanical Name:\n"
        "5306\tCategory:\n5327\tPlanting Zones:\n5320\tMature Age:\n5321\tMature Height:\n"
        "6553\t(File not found)\n7037\tAnnuals\n7038\tPerennials\n7039\tTrees\n7040\tShrubs\n"
        "8611\tAnnual\n8612\tPerennial\n8613\tTree\n8614\tShrub\n"));
    ArtBrowser::ResetStates();
    previousInfo_ = ArtBrowser::SetResourceInfo(&info);
    const QString program = app.programFolder;
    // A tab-separated table whose first line names the columns. The three rows differ on purpose:
    // slate.png has a maker, a web link and a display name, granite.png only a script address as
    // its link, and rose.png no link at all.
    WriteBytes(program + "data/pics/pics.inf",
               "File\tCategory\tManufacturer\tWebsite\t_Code\tDisplayName\r\n"
               "slate.png\tStone\t[#COMPANY]Stone Co\thttps://stone.example/slate\tX1\t"
               "Blue Slate\r\n"
               "granite.png\tStone\t\tjavascript:alert(1)\t\t\r\n"
               "rose.png\tFlowers\t\t\tR2\t\r\n");
    // The contents do not matter, but the files must exist, or the panel would add "(File not
    // found)" to their names.
    for (const char* name : {"slate.png", "granite.png", "rose.png"})
      WriteBytes(program + "data/pics/" + name, "x");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QDir().mkpath(program + "data/logo");
    // The logo is found by the maker's name without its "[#COMPANY]" mark, so this file name must
    // match "Stone Co" in the table.
    ASSERT_TRUE(logo.save(program + "data/logo/Stone Co.jpg", "JPG"));
    // The row for Fern.qvm stops after the zones. The columns it lacks must simply give no rows in
    // the panel.
    WriteBytes(program + "data/plant/plant.inf",
               "File\tCategory\tBotanical\tZones\tAge\tHeight\t_Note\r\n"
               "Maple.qvm\tTrees, Shrubs\tAcer rubrum\t1,2,3,4,5,6,7,8,9,10,11\t20\t72\tshade\r\n"
               "Fern.qvm\tPerennials\tDryopteris\t3,4\r\n");
    for (const char* name : {"Maple.qvm", "Fern.qvm"})
      WriteBytes(program + "data/plant/" + name, "x");
    // An item that neither table lists, for the case of a name without any information.
    WriteBytes(app.CustomDataFolder() + "pics/Custom/mine.png", "x");
    files_ = std::make_unique<SuperFileMgr>();
    // The global pointer refers to an object owned by files_, so TearDown must put the earlier one
    // back before the fixture is destroyed.
    previousFiles_ = SetSuperFileMgr(files_.get());
    ASSERT_TRUE(info.LoadFile(QStringLiteral("data\\pics\\pics.inf")));
    ASSERT_TRUE(info.LoadFile(QStringLiteral("data\\plant\\plant.inf")));
    // Records the address instead of starting a browser. The function captures this and is
    // therefore cleared in TearDown.
    ArtInfo::SetLinkOpener([this](const QUrl& url) { opened.append(url.toString()); });
  }

  void TearDown() override {
    ArtInfo::SetLinkOpener({});
    // The browser goes first, while the file manager and the resource information it was made with
    // are still in place.
    browser_.reset();
    SetSuperFileMgr(previousFiles_);
    ArtBrowser::SetResourceInfo(previousInfo_);
    ArtBrowser::ResetStates();
  }

  // The panel belongs to browser_, so the returned reference is valid only until the next call or
  // TearDown.
  ArtInfo& OpenPictures() {
    browser_ =
        std::make_unique<ArtBrowser>(nullptr, std::vector<int>{ArtBrowser::kPicture}, QString(),
                                     QStringList{"data\\pics\\"}, QStringLiteral("Pictures"), 1);
    ArtInfo& panel = *browser_->Info();
    // A fixed size keeps the layout predictable; the link test relies on the point (390, 290)
    // lying inside the panel but off both link and logo.
    panel.resize(400, 300);
    return panel;
  }

  FakeApp app;
  ResourceInfo info;
  QStringList opened;
  std::unique_ptr<ArtBrowser> browser_;

 private:
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  ResourceInfo* previousInfo_ = nullptr;
};

TEST_F(ArtInfoTest, DescribesItemsByTheirInformation) {
  struct Case {
    const char* path;
    bool plantMode;
    std::vector<int> kinds;
    QString header;
    QString name;
    QStringList labels;
    QStringList values;
    // Index into labels and values, or -1 without a link. Empty cells make no row, so Website is
    // row 1 for slate.png but row 0 for granite.png, which has no manufacturer.
    int linkRow;
    bool logo;
  };
  const QString current = "Current Selection:";
  // Maple.qvm shows how raw values are turned into text: the zones 1 to 11 become "all", an age of
  // 20 becomes "20 years" and a height of 72 becomes 6', at 12 to the foot. Fern.qvm's partial
  // list "3,4" stays as it is. The name is the display name if there is one, otherwise the file
  // name without its extension.
  const std::vector<Case> cases = {
      {"", false, {0}, "Current Selection: (none)", "", {}, {}, -1, false},
      {"data\\pics\\slate.png",
       false,
       {0},
       current,
       "Blue Slate",
       {"Manufacturer:", "Website:"},
       {"Stone Co", "https://stone.example/slate"},
       1,
       true},
      {"data\\pics\\granite.png",
       false,
       {0},
       current,
       "granite",
       {"Website:"},
       {"javascript:alert(1)"},
       0,
       false},
      {"data\\plant\\Maple.qvm",
       true,
       {2},
       current,
       "Maple",
       {"Botanical Name:", "Category:", "Planting Zones:", "Mature Age:", "Mature Height:",
        "_Note:"},
       {"Acer rubrum", "Tree, Shrub", "all", "20 years", "6'", "shade"},
       -1,
       false},
      {"data\\plant\\Fern.qvm",
       true,
       {2},
       current,
       "Fern",
       {"Botanical Name:", "Category:", "Planting Zones:"},
       {"Dryopteris", "Perennial", "3,4"},
       -1,
       false},
      {"Custom Data\\pics\\Custom\\mine.png", false, {0}, current, "mine", {}, {}, -1, false},
      {"data\\pics\\gone.png", false, {0}, current, "gone (File not found)", {}, {}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ArtInfo::Content content = ArtInfo::Describe(c.path, c.plantMode, c.kinds, &info);
    EXPECT_EQ(content.header, c.header);
    EXPECT_EQ(content.displayName, c.name);
    EXPECT_EQ(content.labels, c.labels);
    EXPECT_EQ(content.values, c.values);
    EXPECT_EQ(content.linkRow, c.linkRow);
    // Only whether a logo was found is compared, not its path.
    EXPECT_EQ(!content.logoPath.isEmpty(), c.logo);
  }
}

// The steps build on each other: the hover state and the addresses opened so far carry over from
// one block to the next.
TEST_F(ArtInfoTest, LinkOpensOnceForRapidClicksAndNeverForOtherSchemes) {
  ArtInfo& panel = OpenPictures();
  browser_->Select("data\\pics\\slate.png");
  EXPECT_EQ(panel.GetContent().displayName, "Blue Slate");
  ASSERT_TRUE(panel.HasLogo());
  const QRect link = panel.LinkRect();
  ASSERT_TRUE(link.isValid());
  EXPECT_GT(link.top(), panel.LogoRect().bottom());

  SendMouse(panel, QEvent::MouseMove, link.center());
  EXPECT_TRUE(panel.IsHovering());
  SendMouse(panel, QEvent::MouseButtonPress, link.center());
  // A second press without leaving the link must not open the address again, so opened still holds
  // a single entry.
  SendMouse(panel, QEvent::MouseButtonPress, link.center());
  EXPECT_EQ(opened, QStringList{"https://stone.example/slate"});
  // Leaving the link ends the guard; the logo opens the address too.
  SendMouse(panel, QEvent::MouseMove, QPoint(390, 290));
  EXPECT_FALSE(panel.IsHovering());
  SendMouse(panel, QEvent::MouseMove, panel.LogoRect().center());
  EXPECT_TRUE(panel.IsHovering());
  SendMouse(panel, QEvent::MouseButtonPress, panel.LogoRect().center());
  EXPECT_EQ(opened.size(), 2);

  // A script address is shown but never opened.
  browser_->Select("data\\pics\\granite.png");
  const QRect scriptLink = panel.LinkRect();
  // The script address still has a link area, so the press below really hits it and the refusal is
  // put to the test.
  ASSERT_TRUE(scriptLink.isValid());
  SendMouse(panel, QEvent::MouseMove, scriptLink.center());
  SendMouse(panel, QEvent::MouseButtonPress, scriptLink.center());
  // Called directly as well, so the refusal does not depend on how the mouse events were handled.
  EXPECT_FALSE(panel.OpenLink());
  EXPECT_EQ(opened.size(), 2);

  // An item without a link: the old link area no longer reacts.
  browser_->Select("data\\pics\\rose.png");
  EXPECT_FALSE(panel.LinkRect().isValid());
  SendMouse(panel, QEvent::MouseMove, link.center());
  EXPECT_FALSE(panel.IsHovering());
  SendMouse(panel, QEvent::MouseButtonPress, link.center());
  EXPECT_EQ(opened.size(), 2);
}

// Compares three items that differ only in what is shown, so the sums hold whatever font is in
// use.
TEST_F(ArtInfoTest, ContentHeightFollowsRowsAndLogo) {
  ArtInfo& panel = OpenPictures();
  browser_->Select(QString());
  EXPECT_EQ(panel.GetContent().header, "Current Selection: (none)");
  const int empty = panel.ContentHeight();
  browser_->Select("data\\pics\\rose.png");  // name, no rows shown (the code column is hidden)
  const int named = panel.ContentHeight();
  browser_->Select("data\\pics\\slate.png");  // name, logo and two rows
  const int full = panel.ContentHeight();
  EXPECT_GT(named, empty);
  // The link's rectangle serves as the measure of a row. With a logo of height L and rows of
  // height R, slate.png must be L + 10 + 2R taller than rose.png, which shows its name alone.
  EXPECT_EQ(full - named, panel.LogoRect().height() + 10 + 2 * panel.LinkRect().height());
  // Choosing one item after another must leave the panel at the top.
  EXPECT_EQ(panel.ScrollPosition(), 0);
  EXPECT_GT(panel.ValueColumnX(), 25);
}

}  // namespace
