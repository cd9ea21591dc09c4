// Every class the program registers, made once through the control table
// as the program makes it: it says the class id it was registered under and
// the table's name for it, and its class tests (IsKindOf) agree with what
// it really is. Code everywhere casts a control after asking IsKindOf, so
// a table base that differs from the class's real base is a fault.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "core/boxobj.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/geomobj.h"
#include "core/groupobj.h"
#include "core/object.h"
#include "core/scene.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "objects/plan/compass.h"
#include "support/fakeapp.h"
#include "tools/addshapetool.h"
#include "tools/addshapetools.h"
#include "tools/createtool.h"
#include "tools/edgetools.h"
#include "tools/fillettool.h"
#include "tools/livewalktool.h"
#include "tools/mirrortool.h"
#include "tools/movetool.h"
#include "tools/navtools.h"
#include "tools/panoramatool.h"
#include "tools/placementtools.h"
#include "tools/resizeoverlaytool.h"
#include "tools/rotatetool.h"
#include "tools/rulerorigintool.h"
#include "tools/selecttool.h"
#include "tools/subobjecttool.h"
#include "tools/subtransformtool.h"
#include "tools/tool.h"
#include "tools/toolclasses.h"
#include "tools/transformtool.h"

namespace {

// A class of the code with its class id: whether a control really is one.
struct ClassProbe {
  int classId;
  bool (*is)(const Control&);
};

template <class T>
constexpr ClassProbe ProbeOf() {
  return {T::kClassId,
          [](const Control& control) { return dynamic_cast<const T*>(&control) != nullptr; }};
}

// Every class of the code that names its class id.
const std::vector<ClassProbe>& Probes() {
  static const std::vector<ClassProbe> probes = {
      ProbeOf<Control>(), ProbeOf<Scene>(), ProbeOf<Object>(), ProbeOf<GeomObj>(),
      ProbeOf<BoxObj>(), ProbeOf<Group>(), ProbeOf<CadObject>(), ProbeOf<CadShape>(),
      ProbeOf<CadText>(), ProbeOf<CadSymbol>(), ProbeOf<Compass>(),
      // The tools.
      ProbeOf<Tool>(), ProbeOf<CreateTool>(), ProbeOf<AddShapeTool>(),
      ProbeOf<AddCadShapeTool>(), ProbeOf<AddCadCurveTool>(), ProbeOf<AddCadLineTool>(),
      ProbeOf<AddCadRectTool>(), ProbeOf<AddCadRoundRectTool>(), ProbeOf<AddBoxTool>(),
      ProbeOf<AddRetWallTool>(), ProbeOf<AddCadSymbolTool>(), ProbeOf<AddCadTextTool>(),
      ProbeOf<SelectTool>(),
      ProbeOf<TransformTool>(), ProbeOf<MoveTool>(), ProbeOf<OffsetTool>(),
      ProbeOf<RotateTool>(), ProbeOf<ScaleTool>(), ProbeOf<SubSelectTool>(),
      ProbeOf<SubTransformTool>(), ProbeOf<SubMoveTool>(), ProbeOf<SubRotateTool>(),
      ProbeOf<SubScaleTool>(), ProbeOf<FilletTool>(), ProbeOf<ChamferTool>(),
      ProbeOf<MirrorTool>(), ProbeOf<ResizeOverlayTool>(), ProbeOf<SetRulerOriginTool>(),
      ProbeOf<LivewalkTool>(), ProbeOf<PanoramaTool>(), ProbeOf<OrbitTool>(),
      ProbeOf<PanTool>(), ProbeOf<ZoomTool>(), ProbeOf<ZoomRectTool>(),
      ProbeOf<CopingTool>(), ProbeOf<PoolEdgeTool>(), ProbeOf<PoolCopingTool>(),
      ProbeOf<PoolNegEdgeTool>(), ProbeOf<DeckRailingTool>(), ProbeOf<RockBorderTool>(),
      ProbeOf<RegionBorderTool>(), ProbeOf<SidewalkTool>(), ProbeOf<RoofTypeTool>(),
  };
  return probes;
}

// The classes registered as the program registers them, over a scene.
class ProgramClassesTest : public testing::Test {
 protected:
  ProgramClassesTest() {
    std::vector<ControlCreator*> creators = ToolCreators();
    creators.push_back(GetCreatorTool());
    for (ControlCreator* creator : PlanObjectCreators()) creators.push_back(creator);
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    previousTable_ = ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->Init(true);
  }
  ~ProgramClassesTest() override {
    table->DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  FakeApp app;
  Settings settings;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

TEST_F(ProgramClassesTest, EveryMadeClassAnswersItsIdNameAndKindsAsTheTableAndTheCodeAgree) {
  EXPECT_TRUE(app.fatalErrors.isEmpty());
  std::vector<int> made;
  for (const ClassInfo& info : ClassTable()) {
    SCOPED_TRACE(info.name);
    ControlCreator* creator = registry.CreatorAt(info.id);
    ASSERT_NE(creator, nullptr);
    if (IsStandInCreator(creator)) continue;  // not part of this build
    Control* control = info.id == kClassScene ? scene : table->CreateControl(info.id);
    if (control == nullptr) {
      // Only the abstract classes make nothing.
      EXPECT_FALSE(info.createsObjects);
      continue;
    }
    EXPECT_TRUE(info.createsObjects);
    EXPECT_EQ(control->GetClassId(), info.id);
    EXPECT_EQ(control->GetClassName(), QString::fromLatin1(info.name));
    EXPECT_EQ(control->GetClassName(), creator->GetClassName());
    EXPECT_EQ(control->IsObject(), control->IsKindOf(kClassObject));
    for (const ClassProbe& probe : Probes()) {
      EXPECT_EQ(control->IsKindOf(probe.classId), probe.is(*control))
          << "kind of " << ClassNameOf(probe.classId).toStdString();
    }
    EXPECT_TRUE(control->IsKindOf(info.id));
    EXPECT_FALSE(control->IsKindOf(kClassNone));
    made.push_back(info.id);
    if (control != scene) table->DestroyControl(control);
  }
  // The loop reached the scene, the tools and the plan objects.
  for (int classId : {int{kClassScene}, int{kClassMoveTool}, int{kClassAddCadSymbolTool},
                      int{kClassAddBoxTool}, int{kClassPoolCopingTool}, int{kClassCadText},
                      int{kClassCadLine}, int{kClassCompass}}) {
    EXPECT_NE(std::find(made.begin(), made.end(), classId), made.end())
        << ClassNameOf(classId).toStdString();
  }
}

}  // namespace
