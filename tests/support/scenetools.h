#pragma once
// Stand-ins that scene tests share: a creator for test controls of any
// class id, a bare tool control, and the application's side of the command history
// (the scene's marks after each step).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/control.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/scenehooks.h"

class TestTool : public Control {
 public:
  TestTool(int id, uint32_t serial, int classId) : Control(id, serial), classId_(classId) {}
  int GetClassId() const override { return classId_; }

 private:
  int classId_;
};

// The creator of a test control class T made as T(id, serial, classId) for
// any class id of the table.
template <class T>
class ClassIdCreator : public ControlCreator {
 public:
  explicit ClassIdCreator(int classId) : classId_(classId) {}
  Control* Create(int id, uint32_t serial) const override { return new T(id, serial, classId_); }
  int GetClassId() const override { return classId_; }
  QString GetClassName() const override { return ClassNameOf(classId_); }

 private:
  int classId_;
};

using TestToolCreator = ClassIdCreator<TestTool>;

// Plain controls standing in for the scene's system objects (the scene
// drops what is not an object), registered in that order.
struct SystemObjectStandIns {
  void RegisterIn(CreatorRegistry& registry) {
    for (int classId : {kClassSkybox, kClassTerrain, kClassRenderPlantSymbols, kClassRenderBatch,
                        kClassCompass}) {
      creators.push_back(std::make_unique<TestToolCreator>(classId));
      registry.Register(creators.back().get());
    }
  }
  std::vector<std::unique_ptr<TestToolCreator>> creators;
};

// A plain user object of any class, a unit box at the origin.
class AnyObj : public Object {
 public:
  AnyObj(int id, uint32_t serial, int classId) : Object(id, serial), classId_(classId) {
    SetFlags(kObjectUser, true);
  }
  int GetClassId() const override { return classId_; }
  BoundingBox GetBounds() const override { return {Point3(0, 0, 0), Point3(1, 1, 1)}; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}

 private:
  int classId_;
};

// Answers the scene's message boxes (the save prompt) with a scripted
// button and records each message asked.
class PromptFrame : public SceneFrame {
 public:
  int MessageBox(int stringId, const QString&, int) override {
    prompts.push_back(stringId);
    return answer;
  }
  int answer = kMessageIdCancel;
  std::vector<int> prompts;
};

class SceneHost : public CommandHistoryHost {
 public:
  void EndCommandStep(CommandStep, bool changesDocument) override {
    if (Scene* scene = GetScene()) scene->Document().OnCommandExecuted(changesDocument);
  }
};
