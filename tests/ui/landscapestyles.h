#pragma once
// A small world for the landscape wizard's tests: the program's services
// and settings, the control table with the classes a landscape is made of
// (a real terrain, buildings, decks, ponds, streams and fences), the file
// managers over a temporary program folder, and writers of tiny house and
// pond style files made of real objects. Message boxes are noted in
// `boxes` and answered with OK.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "core/classes.h"
#include "core/clipboard.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/fence.h"
#include "objects/plan/compass.h"
#include "objects/terrain/terrain.h"
#include "objects/water/pond.h"
#include "objects/water/stream.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

// A plan rectangle: (x0, z0) to (x1, z1).
struct PlanRect {
  float x0, z0, x1, z1;
  std::vector<Point3> Corners() const {
    return {Point3(x0, 0, z0), Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)};
  }
  Point3 Centre() const { return Point3((x0 + x1) * 0.5f, 0, (z0 + z1) * 0.5f); }
};

class LandscapeWorld : public testing::Test {
 protected:
  LandscapeWorld() : table(registry) {
    ControlCreator* creators[] = {GetCreatorSizedTerrain(), GetCreatorBuilding(), GetCreatorDeck(),
                                  GetCreatorPond(),         GetCreatorStream(),   GetCreatorFence(),
                                  GetCreatorCompass(),      &moveTool};
    RegisterAllCreators(registry, creators);
    previousTable_ = ControlTable::SetCurrent(&table);
    previousFiles_ = SetSuperFileMgr(&files);
    previousFrame_ = SetSceneFrame(&frame);
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return platform::kIdOk;
    });
  }
  ~LandscapeWorld() override {
    table.DestroyAll();
    platform::SetMessageBoxHandler(previousBoxes_);
    SetSceneFrame(previousFrame_);
    SetSuperFileMgr(previousFiles_);
    ControlTable::SetCurrent(previousTable_);
  }

  QString Program(const QString& relative) const { return app.programFolder + relative; }

  void WriteFile(const QString& relative, const QByteArray& bytes) {
    const QString path = Program(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  static void SetClosedShape(Shape& shape, const PlanRect& rect) {
    const std::vector<Point3> corners = rect.Corners();
    shape.SetFromPoints(Matrix4(), corners, std::vector<int32_t>(corners.size(), kPointLine),
                        true);
  }

  // A house style: one building over the rectangle and, when given, a
  // deck over the other one.
  void WriteHouseStyle(const QString& relative, const PlanRect& house,
                       const PlanRect* deck = nullptr) {
    Building building(1, 1);
    building.InitFromPoints(house.Corners(), Building::ClassPropList());
    std::vector<Object*> objects{&building};
    std::unique_ptr<Deck> made;
    if (deck != nullptr) {
      made = std::make_unique<Deck>(2, 1);
      made->SetStyleName(QString());
      Shape shape;
      SetClosedShape(shape, *deck);
      made->InitFromShape(shape, kClassCadShape, nullptr);
      objects.push_back(made.get());
    }
    QByteArray bytes;
    ASSERT_TRUE(WriteSelectionText(objects, bytes));
    WriteFile(relative, bytes);
  }

  // A pond style: one pond over the rectangle.
  void WritePondStyle(const QString& relative, const PlanRect& rect) {
    Pond pond(3, 1);
    const std::vector<Point3> corners = rect.Corners();
    pond.InitFromPoints(corners, std::vector<int32_t>(corners.size(), kPointLine),
                        Pond::ClassPropList());
    QByteArray bytes;
    ASSERT_TRUE(WriteSelectionText({&pond}, bytes));
    WriteFile(relative, bytes);
  }

  FakeApp app;
  Settings settings;
  CreatorRegistry registry;
  ControlTable table;
  TestToolCreator moveTool{kClassMoveTool};
  SuperFileMgr files;
  PromptFrame frame;
  QStringList boxes;

 private:
  ControlTable* previousTable_ = nullptr;
  SuperFileMgr* previousFiles_ = nullptr;
  SceneFrame* previousFrame_ = nullptr;
  platform::MessageBoxHandler previousBoxes_;
};
