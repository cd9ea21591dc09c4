// Plant labels: the names put into the text pattern, the picture box at the
// picture's aspect, the frame, where the text goes beside the picture, the
// cached pictures of plant models, the properties that rebuild and those
// that do not, mirroring and the design-file keys.

#include "objects/plants/cadplantlabel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/resourceinfo.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plantdefaults.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "platform/textfile.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

// Missing parent folders are made first, since opening a QFile for writing doesn't create them. An
// existing file is truncated. The fatal assertion leaves this helper alone: the test is marked as
// failed, but the caller carries on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Counts the text measures: every rebuild measures the text.
class CountingRenderer : public FakePlanRenderer {
 public:
  // Counts the call and then measures with PlanRenderer's own method, called by its qualified
  // name, so that the widths in the tests rest on the base measure whatever the fake does.
  // Resetting the counter before a change and reading it afterwards tells whether the label was
  // rebuilt.
  Point2 MeasureText(const QString& text, int font, float height, int style) const override {
    ++measures;
    return PlanRenderer::MeasureText(text, font, height, style);
  }
  // Mutable because MeasureText is const and still has to count.
  mutable int measures = 0;
};

// Writes a small file where a picture is asked for and records the asks.
class RecordingPictureMaker : public PlantLabelPictureMaker {
 public:
  // Takes the place of the current picture maker for as long as this object lives; the destructor
  // puts the former one back. Several of these must therefore be destroyed in the reverse order of
  // their making.
  RecordingPictureMaker() { previous_ = SetMaker<PlantLabelPictureMaker>(this); }
  ~RecordingPictureMaker() override { SetMaker<PlantLabelPictureMaker>(previous_); }
  bool RenderPicture(const QString& modelPath, const QString& file, const QString& name) override {
    models.append(modelPath);
    names.append(name);
    // A real file has to appear at the asked path, because the cache test looks for it on disk.
    WriteBytes(file, QByteArray("picture"));
    return true;
  }
  QStringList models;
  QStringList names;

 private:
  PlantLabelPictureMaker* previous_ = nullptr;
};

// Gives each test a plant list with one known entry, a recording renderer, a plan camera and a
// scene that can create plant labels. Tests change values in defaults_ first and then call
// MakeLabel, which applies them to a new label.
class CadPlantLabelTest : public testing::Test {
 protected:
  void SetUp() override {
    // Tab-separated UTF-16 text with a byte order mark: a header line and one plant, so maple.qvm
    // is the one file name with a botanical name. The file is written with forward slashes and
    // loaded below by its backslash path; both must lead to the same file under the program
    // folder.
    WriteBytes(app_.programFolder + "data/plant/plants.inf",
               platform::EncodeText(
                   QStringLiteral("Filename\tCategory\tBotanical Name\tZones\tMature Age\tMature Height\r\n"
                   "maple.qvm\tTrees\tAcer rubrum\t3,4,5\t20\t600\r\n"),
                   platform::TextEncoding::kUtf16LeBom));
    // A fatal failure in SetUp skips the test body, while TearDown still runs.
    ASSERT_TRUE(info_.LoadFile("data\\plant\\plants.inf"));
    previousInfo_ = SetPlantResourceInfo(&info_);
    scene_.registry.Register(GetCreatorCadPlantLabel());
    // The class's records are the starting point, so a test needs to set just the values it is
    // about.
    for (const PropRecord& record : CadPlantLabel::ClassPropList().Records()) {
      defaults_.Add(record);
    }
    // A picture path keeps the cache out of the way; the text 10 high (the
    // base measure makes each character 6 wide).
    defaults_.SetValue(CadPlantLabel::kPropPath, QStringLiteral("data\\plant_picture\\Rose.tga"));
    defaults_.SetValue(CadPlantLabel::kPropHeight, QStringLiteral("10"));
    defaults_.SetValue(CadPlantLabel::kPropText, QStringLiteral("AB"));
  }
  // The plant list in use is a pointer to a member of this fixture, so the former one has to be
  // back before the fixture is destroyed.
  void TearDown() override { SetPlantResourceInfo(previousInfo_); }

  // The leader runs from the first point, and the picture sits at the last one. Each point gets a
  // 0 in the second list, which must be as long as the first; with no points both are empty. The
  // label belongs to the scene's control table, so tests never delete it.
  CadPlantLabel* MakeLabel(const std::vector<Point3>& points) {
    auto* label = scene_.Create<CadPlantLabel>(kClassCadPlantLabel);
    label->ApplyDefaults(points, std::vector<int32_t>(points.size(), 0), &defaults_);
    return label;
  }

  // Members are destroyed in reverse order, so the scene destroys its controls while the view, the
  // renderer and the application still exist. The plant list goes before the scene does, which is
  // why TearDown has to unhook it first.
  FakeApp app_;
  CountingRenderer renderer_;
  PlanMainView view_;
  PlanScene scene_;
  ResourceInfo info_;
  ResourceInfo* previousInfo_ = nullptr;
  PropRecordList defaults_;
};

TEST_F(CadPlantLabelTest, PatternsTakeTheNamesOfThePlantsPath) {
  struct Case {
    const char* pattern;
    const char* path;
    const char* expected;
  };
  // The common name is the file's base name in the case the path has it, while the botanical name
  // is found whatever the case: Maple.qvm gives "Maple" but still finds the entry of maple.qvm.
  // "<COMMON>" stays because its fifth character is M and not the closing bracket.
  const Case cases[] = {
      // The default pattern: common name over botanical name.
      {"<COM>\n<BOT>", "data\\plant\\Maple.qvm", "Maple\nAcer rubrum"},
      // Tokens in any case.
      {"<com> (<Bot>)", "data\\plant\\maple.qvm", "maple (Acer rubrum)"},
      // Only the five characters of a token are replaced.
      {"<COMMON> <BOTANY>", "data\\plant\\maple.qvm", "<COMMON> <BOTANY>"},
      {"a<b <BO", "data\\plant\\maple.qvm", "a<b <BO"},
      // Without an entry the botanical name is empty; the base name stays.
      {"<COM>/<BOT>", "data\\tree\\Oak.qvm", "Oak/"},
      {"<BOT><COM>", "data\\plant_picture\\Rose.tga", "Rose"},
      // An empty path names nothing.
      {"[<COM>][<BOT>]", "", "[][]"},
      {"", "data\\plant\\maple.qvm", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CadPlantLabel::ExpandText(QString::fromLatin1(c.pattern), QString::fromLatin1(c.path)),
              QString::fromLatin1(c.expected))
        << c.pattern << " / " << c.path;
  }
  // The label shows the expanded default pattern.
  defaults_.SetValue(CadPlantLabel::kPropText, QString::fromLatin1(CadPlantLabel::kDefaultPattern));
  defaults_.SetValue(CadPlantLabel::kPropPath, QStringLiteral("data\\plant\\maple.qvm"));
  CadPlantLabel* label = MakeLabel({{0, 0, 200}, {0, 0, 0}});
  EXPECT_EQ(label->GetDisplayedText(), QStringLiteral("maple\nAcer rubrum"));
}

TEST_F(CadPlantLabelTest, AutoPutsTheTextOnTheSideAwayFromTheLeader) {
  struct Case {
    std::vector<Point3> points;
    int placement;
    int used;
    Point3 anchor;  // the text block's top-left corner
    int lineAlign;
  };
  // Picture 60 x 60 at the origin, framed by a circle (no margin): the
  // frame's bounds are 2 x 42.43 across. "AB" is 12 x 10; a space 6 x 10,
  // so the gaps are 7.2 across and 1.5 along.
  const float half = std::sqrt(2.0f) * 30.0f;
  // Larger z is further up the plan. With the leader coming from z = 200 the text goes below, its
  // top at -42.43 - 1.5 = -43.93; with the leader from z = -200 it goes above, its top at 42.43 +
  // 1.5 + 10 = 53.93. Text above or below starts at x = -6, half its width of 12; text at the side
  // starts at z = 5, half its height of 10.
  const Case cases[] = {
      {{{0, 0, 200}, {0, 0, 0}}, CadPlantLabel::kAuto, CadPlantLabel::kBottom,
       {-6, 0, -half - 1.5f}, 1},
      {{{0, 0, -200}, {0, 0, 0}}, CadPlantLabel::kAuto, CadPlantLabel::kTop,
       {-6, 0, half + 10 + 1.5f}, 1},
      {{{200, 0, 0}, {0, 0, 0}}, CadPlantLabel::kLeft, CadPlantLabel::kLeft,
       {-half - 12 - 7.2f, 0, 5}, 2},
      {{{-200, 0, 0}, {0, 0, 0}}, CadPlantLabel::kRight, CadPlantLabel::kRight,
       {half + 7.2f, 0, 5}, 0},
  };
  for (const Case& c : cases) {
    // The placement goes into the defaults before the label is made, because MakeLabel applies
    // them once.
    defaults_.SetValue(CadPlantLabel::kPropPlacement, QString::number(c.placement));
    CadPlantLabel* label = MakeLabel(c.points);
    EXPECT_EQ(label->GetUsedPlacement(), c.used) << c.placement;
    EXPECT_EQ(label->GetLineAlignment(), c.lineAlign) << c.placement;
    ExpectNear(label->GetTextAnchor(), c.anchor, 0.05f);
    // The text rectangle is picked as part of the label.
    EXPECT_TRUE(label->GetTextRect().ContainsPoint(c.anchor + Point3(1, 0, -1))) << c.placement;
  }
}

TEST_F(CadPlantLabelTest, ThePictureBoxKeepsThePicturesAspectWithinTheSize) {
  struct Case {
    int width, height;
    Point2 box;
    Point2 picture;
  };
  // The picture's longer side is scaled to 60: 200 x 100 becomes 60 x 30, and 100 x 200 becomes 30
  // x 60. The box narrows with a high picture but keeps its full height around a wide one, so the
  // first case has a 60 x 60 box around a 60 x 30 picture.
  const Case cases[] = {
      {200, 100, {60, 60}, {60, 30}},  // twice as wide as high
      {100, 200, {30, 60}, {30, 60}},  // twice as high as wide
      {64, 64, {60, 60}, {60, 60}},
  };
  for (const Case& c : cases) {
    renderer_.pictureWidth = c.width;
    renderer_.pictureHeight = c.height;
    CadPlantLabel* label = MakeLabel({{0, 0, 200}, {10, 0, 20}});
    EXPECT_NEAR(label->GetBoxSize().x, c.box.x, 0.01f) << c.width << "x" << c.height;
    EXPECT_NEAR(label->GetBoxSize().y, c.box.y, 0.01f) << c.width << "x" << c.height;
    CadSymbol* picture = label->GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->GetSize().x, c.picture.x, 0.01f);
    EXPECT_NEAR(picture->GetSize().y, c.picture.y, 0.01f);
    ExpectNear(picture->GetPosition(), Point3(10, 0, 20));
  }
}

TEST_F(CadPlantLabelTest, OnlyTheCircleHasNoMarginAroundThePicture) {
  struct Case {
    int outline;
    float reach;  // the frame's largest distance from the picture's centre along x
  };
  // The margin is 0.05 x 60 = 3 on each side of the 60 x 60 box.
  const Case cases[] = {{0, 33.0f}, {1, 33.0f}, {2, 33.0f}, {3, std::sqrt(2.0f) * 30.0f}};
  // Outlines 0 to 2 reach 30 + 3 = 33 from the centre. The circle goes through the corners of the
  // box, so its radius is half the diagonal, 42.43, and it clears the picture without a margin.
  for (const Case& c : cases) {
    defaults_.SetValue(CadPlantLabel::kPropOutline, QString::number(c.outline));
    CadPlantLabel* label = MakeLabel({{0, 0, 200}, {0, 0, 0}});
    // The picture is centred on the origin, so the largest absolute x of the loop is the frame's
    // reach. The leader comes straight down the z axis and so ends at the same distance in z.
    float reach = 0.0f;
    for (const Point3& point : label->GetFrameLoop()) reach = std::max(reach, std::fabs(point.x));
    EXPECT_NEAR(reach, c.reach, 0.05f) << c.outline;
    // The leader stops at the frame.
    EXPECT_NEAR(label->GetDisplayedLeader().back().z, c.outline == 3 ? c.reach : 33.0f, 0.3f)
        << c.outline;
  }
}

TEST_F(CadPlantLabelTest, DrawsLeaderFillPictureOutlineAndText) {
  CadPlantLabel* label = MakeLabel({{0, 0, 200}, {0, 0, 0}});
  label->DrawPlan(FakeRenderContext(), kPlanNoElevation, 0.5f);
  ASSERT_EQ(renderer_.fans.size(), 1u);
  // The top byte of a colour is its alpha: 255 at the opacity of 0.5 gives 127.5, kept as 127. The
  // text colour below follows the same sum.
  EXPECT_EQ(renderer_.fans[0].colour >> 24, 127u);
  ASSERT_EQ(renderer_.pictures.size(), 1u);
  EXPECT_NEAR(renderer_.pictures[0].opacity, 0.5f, 0.001f);
  int closed = 0;
  // Only closed polylines are counted, because the open ones are not part of the outline.
  for (const auto& call : renderer_.polylines) closed += call.closed ? 1 : 0;
  EXPECT_EQ(closed, 1);  // the circle
  ASSERT_EQ(renderer_.texts.size(), 1u);
  EXPECT_EQ(renderer_.texts[0].text, QStringLiteral("AB"));
  EXPECT_EQ(renderer_.texts[0].colour >> 24, 127u);
}

TEST_F(CadPlantLabelTest, OnlyDrawingValuesChangeWithoutARebuild) {
  CadPlantLabel* label = MakeLabel({{0, 0, 200}, {0, 0, 0}});
  struct Case {
    int id;
    const char* value;
    bool rebuilds;
  };
  // One label goes through all the cases in turn, so each change stays in force for the next.
  // Colours are 32-bit values in decimal with alpha in the top byte: 4278190335 is 0xFF0000FF and
  // 4278255360 is 0xFF00FF00.
  const Case cases[] = {
      {CadPlantLabel::kPropTextColour, "4278190335", false},
      {CadPlantLabel::kPropFillColour, "4278255360", false},
      {CadPlantLabel::kPropFillTransparency, "40", false},
      {CadPlantLabel::kPropText, "<COM>", true},
      {CadPlantLabel::kPropSize, "80", true},
      {CadPlantLabel::kPropAngle, "30", true},
      {CadPlantLabel::kPropPlacement, "1", true},
  };
  for (const Case& c : cases) {
    // Making the label and the cases before this one have measured too, so the count starts again
    // at 0 for each change.
    renderer_.measures = 0;
    label->SetProp(c.id, QLatin1String(c.value));
    EXPECT_EQ(renderer_.measures > 0, c.rebuilds) << c.id;
    QString back;
    label->GetProp(c.id, back);
    // Compared as numbers, so the property may come back with other decimals than it was set with.
    // The text pattern is no number; its effect is checked after the loop.
    EXPECT_EQ(back.toDouble(), QString::fromLatin1(c.value).toDouble()) << c.id;
  }
  // The pattern was expanded again only when it changed.
  EXPECT_EQ(label->GetDisplayedText(), QStringLiteral("Rose"));
}

TEST_F(CadPlantLabelTest, MirroringSwapsLeftAndRightOnly) {
  const Matrix4 mirror = Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
  const int cases[][2] = {{CadPlantLabel::kLeft, CadPlantLabel::kRight},
                          {CadPlantLabel::kRight, CadPlantLabel::kLeft},
                          {CadPlantLabel::kTop, CadPlantLabel::kTop},
                          {CadPlantLabel::kBottom, CadPlantLabel::kBottom},
                          {CadPlantLabel::kAuto, CadPlantLabel::kAuto}};
  for (const auto& c : cases) {
    defaults_.SetValue(CadPlantLabel::kPropPlacement, QString::number(c[0]));
    CadPlantLabel* label = MakeLabel({{0, 0, 200}, {50, 0, 0}});
    // The matrix negates x, so the picture goes from x = 50 to x = -50. The stored placement is
    // compared, not the side in use, which is why automatic placement is expected to stay
    // automatic.
    label->BakeTransform(mirror);
    EXPECT_EQ(label->GetPlacement(), c[1]) << c[0];
    ExpectNear(label->GetPicture()->GetPosition(), Point3(-50, 0, 0));
  }
}

TEST_F(CadPlantLabelTest, ModelsOfOneFileNameShareOneCachedPicture) {
  // Must exist before the first label, since labels ask for their picture while they are being
  // made.
  RecordingPictureMaker maker;
  defaults_.SetValue(CadPlantLabel::kPropPath, QStringLiteral("data\\plant\\maple.qvm"));
  CadPlantLabel* first = MakeLabel({{0, 0, 200}, {0, 0, 0}});
  defaults_.SetValue(CadPlantLabel::kPropPath, QStringLiteral("data\\tree\\Maple.qvm"));
  CadPlantLabel* second = MakeLabel({{0, 0, 200}, {100, 0, 0}});
  // One request for two labels: the second model lies in another folder and is spelled with a
  // capital M, yet it finds the picture rendered from the first.
  ASSERT_EQ(maker.models.size(), 1);
  EXPECT_EQ(maker.models[0], QStringLiteral("data\\plant\\maple.qvm"));
  EXPECT_EQ(maker.names[0], QStringLiteral("maple"));
  const QString cached = app_.CustomDataFolder() + QStringLiteral("plant_label/cache/maple.tga");
  EXPECT_TRUE(QFileInfo::exists(cached));
  EXPECT_EQ(first->GetPicture()->GetPath().compare(second->GetPicture()->GetPath(),
                                                   Qt::CaseInsensitive),
            0);
  // A picture path is shown as it is and renders nothing.
  first->SetProp(CadPlantLabel::kPropPath, QStringLiteral("data\\plant_picture\\Rose.tga"));
  EXPECT_EQ(first->GetPicture()->GetPath(), QStringLiteral("data\\plant_picture\\Rose.tga"));
  EXPECT_EQ(maker.models.size(), 1);
}

TEST_F(CadPlantLabelTest, KeysRoundTripInTheirOrder) {
  defaults_.SetValue(CadPlantLabel::kPropText, QStringLiteral("<COM>\n<BOT>"));
  defaults_.SetValue(CadPlantLabel::kPropPlacement, QStringLiteral("1"));
  // The middle point gives the leader a bend, so the saved lines hold more than a start and an
  // end.
  CadPlantLabel* label = MakeLabel({{0, 0, 200}, {40, 0, 90}, {0, 0, 0}});
  label->SetProp(CadPlantLabel::kPropAngle, QStringLiteral("15"));
  const QStringList lines = SavedLines(*label);
  const QStringList keys = KeysOf(lines);
  const QStringList expected = {"Path",       "ArrowName", "ArrowSize", "LineStyle",
                                "Text",       "Font",      "TextStyle", "TextAlign",
                                "TextHeight", "TextColor", "TextOutline", "FillColor",
                                "FillTransp", "Size",      "Angle"};
  // The label's own keys must follow RenderPriority one after another. Without the check below, a
  // missing key would give -1 and the comparison would start at the first line. Reading past the
  // end with value() gives an empty string, so a short list fails the comparison instead of
  // stopping the program.
  int at = keys.indexOf(QStringLiteral("RenderPriority"));
  ASSERT_GE(at, 0);
  for (const QString& key : expected) EXPECT_EQ(keys.value(++at), key);

  auto* copy = scene_.Create<CadPlantLabel>(kClassCadPlantLabel);
  // The copy never had defaults applied, so its values come from the lines alone. The pattern
  // contains a line break, which has to survive a format of one line per key.
  LoadLines(*copy, lines);
  EXPECT_EQ(SavedLines(*copy), lines);
  EXPECT_EQ(copy->GetPattern(), QStringLiteral("<COM>\n<BOT>"));
  EXPECT_EQ(copy->GetPlacement(), CadPlantLabel::kRight);
  EXPECT_EQ(copy->GetAngleDegrees(), 15.0f);
  ExpectNear(copy->GetPicture()->GetPosition(), Point3(0, 0, 0));

  // Missing fill keys read as an unfilled white fill.
  QStringList bare = lines;
  // The equals sign belongs to the prefix, so only these exact keys are removed.
  bare.removeIf([](const QString& line) {
    return line.startsWith(QLatin1String("FillColor=")) ||
           line.startsWith(QLatin1String("FillTransp="));
  });
  auto* unfilled = scene_.Create<CadPlantLabel>(kClassCadPlantLabel);
  LoadLines(*unfilled, bare);
  EXPECT_EQ(unfilled->GetFillColour(), 0xFFFFFFFFu);
  EXPECT_EQ(unfilled->GetFillTransparency(), 100.0f);
}

TEST_F(CadPlantLabelTest, ALabelWithoutPointsIsDrawnFromTheOrigin) {
  // With no points there is neither a leader nor a position to take, so the label logs the count
  // and falls back to the origin.
  CadPlantLabel* label = MakeLabel({});
  EXPECT_TRUE(app_.logLines.join(u'\n').contains(QStringLiteral("CadPlantLabel: 0 points found")));
  ExpectNear(label->GetPicture()->GetPosition(), Point3(0, 0, 0));
}

}  // namespace
