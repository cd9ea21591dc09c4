// A design of every kind of object that shapes the ground (a stream, a
// pond, a slope, a retaining wall, an area grader and a path grader, on
// ground that the others raise and cut) saved, opened again and saved again
// gives the same lines, but for the references between objects ("Index",
// "Magic"), which name controls of the program that wrote them, and the
// sizes of untextured materials on the first reopen. Opening another
// design first changes nothing in it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/point.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/slope.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/water/pond.h"
#include "objects/water/stream.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scenetools.h"

namespace {

constexpr int32_t kLine = 0;
constexpr int32_t kSpline = 1;

// A closed outline through the points, every point of the kind.
struct Outline {
  std::vector<Point3> points;
  int32_t kind;
  std::vector<int32_t> Kinds() const { return std::vector<int32_t>(points.size(), kind); }
};

class DesignCycleTest : public testing::Test {
 protected:
  DesignCycleTest() : table(registry) {
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    for (ControlCreator* creator :
         {GetCreatorScene(), GetCreatorSizedTerrain(), GetCreatorRenderTerrain2(),
          GetCreatorStream(), GetCreatorPond(), GetCreatorSlope(), GetCreatorRetWall(),
          GetCreatorAreaGrader(), GetCreatorPathGrader()}) {
      registry.Register(creator);
    }
    registry.Register(&moveTool);
    InstallTerrainRebuild();
    Terrain::SetDefaultSizing(TerrainSizing{1440.0f, 1440.0f, 6.0f, 256, false});
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    folder = app.DocumentsFolder() + QStringLiteral("Landscapes/");
    QDir().mkpath(folder);
  }
  ~DesignCycleTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    Terrain::SetDefaultSizing(TerrainSizing{2688.0f, 2688.0f, kTerrainDefaultCellSize, 256, false});
  }

  // A new object of the class, set up as its add tool does before it adds
  // the object to the design.
  template <class T, class SetUp>
  void Add(int classId, const SetUp& setUp) {
    auto* object = static_cast<T*>(table.CreateControl(classId));
    setUp(*object);
    scene->AddObject(*object, true);
  }

  // Frames enough for the ground to be rebuilt and every object to follow
  // it.
  void Settle() {
    for (int frame = 0; frame < 4; ++frame) scene->UpdateFrame();
  }

  // The garden: every ground-shaping kind, the graders and the slope under
  // the stream and the pond, with spline outlines where the kind has them.
  void DrawGarden() {
    const Outline stream{{{300, 0, 400}, {700, 0, 330}, {1100, 0, 430}, {1090, 0, 520},
                          {700, 0, 440}, {310, 0, 500}},
                         kSpline};
    const Outline pond{{{820, 0, 800}, {1060, 0, 760}, {1130, 0, 960}, {950, 0, 1100},
                        {800, 0, 1000}},
                       kSpline};
    const Outline area{{{200, 0, 250}, {620, 0, 250}, {620, 0, 620}, {200, 0, 620}}, kLine};

    Add<AreaGrader>(kClassAreaGrader, [&](AreaGrader& grader) {
      grader.InitFromPoints(area.points, area.Kinds());
    });
    Add<PathGrader>(kClassPathGrader, [](PathGrader& path) {
      const std::vector<Point3> centre = {{250, 0, 1150}, {600, 0, 900}, {900, 0, 700}};
      const std::vector<Point3> band = {{230, 0, 1120}, {580, 0, 870}, {880, 0, 670},
                                        {920, 0, 730},  {620, 0, 930}, {270, 0, 1180}};
      path.InitFromPoints(band, std::vector<int32_t>(band.size(), kLine), centre,
                          std::vector<int32_t>(centre.size(), kSpline),
                          &PathGrader::ClassPropList());
    });
    Add<Slope>(kClassSlope, [](Slope& slope) {
      slope.InitFromCorners(Point3(1200, 0, 200), Point3(1300, 0, 600));
    });
    Add<RetWall>(kClassRetWall, [](RetWall& wall) {
      const std::vector<Point3> line = {{150, 0, 700}, {450, 0, 760}, {500, 0, 1000}};
      wall.InitFromPoints(line, std::vector<int32_t>(line.size(), kLine), false,
                          RetWall::ClassPropList());
    });
    Add<Stream>(kClassStream, [&](Stream& water) {
      water.InitFromPoints(stream.points, stream.Kinds(), Stream::ClassPropList());
      water.SetProp(Stream::kPropDepth, QStringLiteral("36"));
    });
    Add<Pond>(kClassPond, [&](Pond& water) {
      water.InitFromPoints(pond.points, pond.Kinds(), Pond::ClassPropList());
    });
    Settle();
  }

  // Another design: a deeper stream and a grader elsewhere.
  void DrawOtherGarden() {
    Add<Stream>(kClassStream, [](Stream& water) {
      const std::vector<Point3> band = {{100, 0, 100}, {600, 0, 150}, {590, 0, 260},
                                        {110, 0, 230}};
      water.InitFromPoints(band, std::vector<int32_t>(band.size(), kSpline),
                           Stream::ClassPropList());
      water.SetProp(Stream::kPropDepth, QStringLiteral("60"));
    });
    Add<AreaGrader>(kClassAreaGrader, [](AreaGrader& grader) {
      const std::vector<Point3> area = {{700, 0, 700}, {1300, 0, 700}, {1300, 0, 1300}};
      grader.InitFromPoints(area, std::vector<int32_t>(area.size(), kLine));
    });
    Settle();
  }

  // The design saved under the name: its lines.
  QStringList Saved(const QString& name) {
    const QString path = folder + name;
    EXPECT_TRUE(scene->Document().Save(path, false, false, false, false, true));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2)
        .split(QStringLiteral("\r\n"));
  }

  void Open(const QString& name) {
    ASSERT_TRUE(scene->Document().Open(folder + name));
    Settle();
  }

  // What a save cycle keeps: the lines but the references between objects
  // ("Index", "Magic": the slot in the control table and the serial number
  // of the control in the program that wrote them, which reading maps to
  // the controls it made), and but the sizes of untextured materials, which
  // a new object stores as 0 (the texture's own) and an object read back as
  // the size that stands for it without a texture (36).
  static QStringList Comparable(const QStringList& lines) {
    return WithoutUntexturedSizes(WithoutControlRefs(lines));
  }

  // Every line that differs, for the failure message.
  static std::string Differences(const QStringList& a, const QStringList& b) {
    std::string out;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
      const QString x = i < a.size() ? a[i] : QStringLiteral("(none)");
      const QString y = i < b.size() ? b[i] : QStringLiteral("(none)");
      if (x != y) {
        out += "\n  line " + std::to_string(i) + ": " + x.toStdString() + " | " + y.toStdString();
      }
    }
    return out;
  }

  static int Count(const QStringList& lines, const char* className) {
    return static_cast<int>(lines.count(QStringLiteral("[Class]=") + QLatin1String(className)));
  }

  FakeApp app;
  CreatorRegistry registry;
  TestToolCreator moveTool{kClassMoveTool};
  ControlTable table;
  Scene* scene = nullptr;
  QString folder;

 private:
  ControlTable* previousTable_ = nullptr;
};

TEST_F(DesignCycleTest, SavedReopenedAndSavedAgainGivesTheSameLines) {
  DrawGarden();
  const QStringList first = Saved(QStringLiteral("garden.hzp"));
  for (const char* kind : {"Stream", "Pond", "Slope", "RetWall", "AreaGrader", "PathGrader"})
    ASSERT_EQ(Count(first, kind), 1) << kind;

  Open(QStringLiteral("garden.hzp"));
  const QStringList second = Saved(QStringLiteral("again.hzp"));
  EXPECT_EQ(Comparable(second), Comparable(first))
      << Differences(Comparable(second), Comparable(first));
  // From then on every line stays as it is, the sizes of untextured
  // materials too.
  Open(QStringLiteral("again.hzp"));
  const QStringList third = Saved(QStringLiteral("third.hzp"));
  EXPECT_EQ(WithoutControlRefs(third), WithoutControlRefs(second))
      << Differences(WithoutControlRefs(third), WithoutControlRefs(second));
}

TEST_F(DesignCycleTest, OpeningAnotherDesignFirstChangesNothingInIt) {
  DrawGarden();
  const QStringList garden = Saved(QStringLiteral("garden.hzp"));
  scene->Document().NewDocument();
  DrawOtherGarden();
  const QStringList other = Saved(QStringLiteral("other.hzp"));
  ASSERT_EQ(Count(other, "Stream"), 1);

  // The garden as it comes back alone, and after the other design.
  Open(QStringLiteral("garden.hzp"));
  const QStringList alone = Saved(QStringLiteral("alone.hzp"));
  Open(QStringLiteral("other.hzp"));
  Open(QStringLiteral("garden.hzp"));
  const QStringList after = Saved(QStringLiteral("after.hzp"));
  EXPECT_EQ(WithoutControlRefs(after), WithoutControlRefs(alone))
      << Differences(WithoutControlRefs(after), WithoutControlRefs(alone));
  EXPECT_EQ(Comparable(after), Comparable(garden))
      << Differences(Comparable(after), Comparable(garden));
}

}  // namespace
