#pragma once
// A scene in a control table with probe objects for the panel tests: the
// probes publish the records a test gives them, keep their values by id,
// carry an edit mode and a model, and answer the outline questions the
// point-command rows ask (fillet, bevel, split, join). Tool classes can be
// made current as bare tool controls.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/framecommands.h"
#include "ui/uicontrol.h"

// What reached a recording parent, in order: a value report or a button
// press.
struct UIEvent {
  bool button;
  int32_t id;
  QString text;
  bool final;

  bool operator==(const UIEvent& other) const {
    return button == other.button && id == other.id && text == other.text &&
           final == other.final;
  }
};

inline UIEvent PressEvent(int32_t id) { return {true, id, QString(), false}; }
inline UIEvent ReportEvent(int32_t id, const char* text) {
  return {false, id, QString::fromUtf8(text), true};
}

// A parent control that records the reports and presses reaching it.
class RecordingParent : public QWidget, public UIControl {
 public:
  RecordingParent() : UIControl(nullptr, 1) { resize(600, 400); }
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }
  void OnControl(int32_t id, const QString& text, bool final) override {
    events.push_back({false, id, text, final});
  }
  void OnButton(int32_t id) override { events.push_back(PressEvent(id)); }
  std::vector<UIEvent> events;
};

class PanelProbe : public AnyObj {
 public:
  PanelProbe(int id, uint32_t serial, int classId) : AnyObj(id, serial, classId) {}

  void GetProps(PropRecordList& list) override {
    for (PropRecord record : records) {
      auto it = values.find(record.id);
      if (it != values.end()) record.value = it->second;
      list.Add(record);
    }
  }
  void GetProp(int propertyId, QString& out, BlobList* = nullptr) const override {
    auto it = values.find(propertyId);
    out = it == values.end() ? QString() : it->second;
  }
  void SetProp(int propertyId, const QString& text, const BlobList* = nullptr) override {
    values[propertyId] = text;
  }
  Model* GetModel() const override { return model; }
  bool CanFillet() const override { return canFillet; }
  bool CanChamfer() const override { return canBevel; }
  bool CanSplitAt(int32_t id) const override { return splitPoints.count(id) > 0; }
  bool CanJoin(int32_t id, const Object&, int32_t) const override {
    return joinPoints.count(id) > 0;
  }

  std::vector<PropRecord> records;
  std::map<int, QString> values;
  int editMode = 0;
  // The model the probe shows (kept by the test); none by default.
  Model* model = nullptr;
  bool canFillet = true;
  bool canBevel = true;
  std::set<int32_t> splitPoints;
  std::set<int32_t> joinPoints;
};

class PanelSceneTest : public ::testing::Test {
 public:
  // The probes' class, and the classes of the bare tools.
  static constexpr int kProbeClass = kClassBoxObj;
  static constexpr int kOtherProbeClass = kClassCylinder;

  PanelSceneTest()
      : table(registry), probeCreator(kProbeClass), otherProbeCreator(kOtherProbeClass) {
    registry.Register(GetCreatorScene());
    registry.Register(&probeCreator);
    registry.Register(&otherProbeCreator);
    for (int classId : {kClassMoveTool, kClassRotateTool, kClassScaleTool, kClassOffsetTool,
                        kClassSubMoveTool, kClassSubRotateTool, kClassSubScaleTool,
                        kClassRegionBorderTool, kClassRockBorderTool}) {
      toolCreators.push_back(std::make_unique<TestToolCreator>(classId));
      registry.Register(toolCreators.back().get());
    }
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    previousSink_ = SetFrameCommandSink([this](int id) { commands.push_back(id); });
  }
  ~PanelSceneTest() override {
    // Commands still queued reach nobody.
    SetFrameCommandSink(nullptr);
    QCoreApplication::processEvents();
    SetFrameCommandSink(std::move(previousSink_));
    history.Clear();
    SetCommandHistory(previousHistory_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // Runs what was posted (clicks, main-window commands).
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

 protected:
  PanelProbe* NewProbe(const std::vector<PropRecord>& records, int classId = kProbeClass) {
    auto* probe = static_cast<PanelProbe*>(table.CreateControl(classId));
    probe->records = records;
    return probe;
  }

  FakeApp app;
  CreatorRegistry registry;
  ControlTable table;
  ClassIdCreator<PanelProbe> probeCreator;
  ClassIdCreator<PanelProbe> otherProbeCreator;
  std::vector<std::unique_ptr<TestToolCreator>> toolCreators;
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;
  // The main-window commands posted, in order.
  std::vector<int> commands;

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  ControlCommandSink previousSink_;
};
