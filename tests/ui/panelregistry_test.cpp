// The panel makers by kind: what each form of request becomes, that a
// kind's own maker is used for that kind only, and the generic panel for
// every kind without one.
#include "ui/panelregistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/propdlg.h"

namespace {

constexpr int kObjectClass = kClassDeck;

class PanelRegistryTest : public ::testing::Test {
 protected:
  PanelRegistryTest() : table(registry), creator(kObjectClass) {
    registry.Register(&creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    for (int i = 0; i < 2; ++i)
      objects.push_back(static_cast<Object*>(table.CreateControl(kObjectClass)));
  }
  ~PanelRegistryTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  FakeApp app;
  CreatorRegistry registry;
  ControlTable table;
  ClassIdCreator<AnyObj> creator;
  std::vector<Object*> objects;
  PropRecordList list;

 private:
  ControlTable* previousTable_ = nullptr;
};

TEST_F(PanelRegistryTest, EachFormBecomesItsPanel) {
  struct Case {
    const char* name;
    PanelRequest request;
    bool made;
    bool listForm;
    PropRecordList* records;  // the list form's list
    std::vector<Object*> selection;
    int classId;
    int helpId;
  };
  const std::vector<Case> cases = {
      {"empty", PanelRequest::Empty(), true, true, nullptr, {}, 0, PropDlg::kHelpId},
      {"list, own id", PanelRequest::ForList(kObjectClass, &list, kClassCadCurve), true, true,
       &list, {}, kClassCadCurve, PropDlg::kHelpId},
      // An add tool may name a help topic, none (0) included.
      {"list, no topic", PanelRequest::ForList(kObjectClass, &list, kClassCadCurve, 0), true, true,
       &list, {}, kClassCadCurve, 0},
      {"list without a list", PanelRequest::ForList(kObjectClass, nullptr, kObjectClass, 580),
       true, true, nullptr, {}, kObjectClass, 580},
      {"selection", PanelRequest::ForSelection(kClassObject, objects), true, false, nullptr,
       objects, kObjectClass, PropDlg::kHelpId},
      {"selection with an id", PanelRequest::ForSelection(kObjectClass, objects, 700), true, false,
       nullptr, objects, kObjectClass, 700},
      {"selection of nothing", PanelRequest::ForSelection(kClassObject, {}), false, false, nullptr,
       {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PropDlg> panel(MakePropDlg(c.request));
    ASSERT_EQ(panel != nullptr, c.made);
    if (!panel) continue;
    EXPECT_EQ(dynamic_cast<MultiPropDlg*>(panel.get()), nullptr);
    EXPECT_EQ(panel->IsListForm(), c.listForm);
    if (c.listForm) {
      EXPECT_EQ(panel->GetRecordList(), c.records);
    }
    EXPECT_EQ(panel->GetSelection(), c.selection);
    EXPECT_EQ(panel->GetClassId(), c.classId);
    EXPECT_EQ(panel->GetHelpId(), c.helpId);
  }

  // Objects of several classes: the panel that says so.
  std::unique_ptr<PropDlg> mixed(MakePropDlg(PanelRequest::Mixed(objects)));
  EXPECT_NE(dynamic_cast<MultiPropDlg*>(mixed.get()), nullptr);
}

// A kind's maker, recording what it was asked.
std::vector<PanelRequest> gAsked;
PropDlg* OwnPanel(const PanelRequest& request) {
  gAsked.push_back(request);
  auto* panel = new PropDlg(request.list, request.classId);
  panel->SetHelpId(4242);
  return panel;
}

TEST_F(PanelRegistryTest, AKindsMakerServesThatKindOnly) {
  gAsked.clear();
  ASSERT_EQ(SetPanelMaker(kObjectClass, &OwnPanel), nullptr);

  std::unique_ptr<PropDlg> own(MakePropDlg(PanelRequest::ForList(kObjectClass, &list, 7, 3)));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetHelpId(), 4242);
  ASSERT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(gAsked[0].list, &list);
  EXPECT_EQ(gAsked[0].classId, 7);
  EXPECT_EQ(gAsked[0].panelId, 3);

  // Another kind, the generic kind, and the forms without a kind never
  // reach it.
  for (const PanelRequest& request :
       {PanelRequest::ForSelection(kClassObject, objects),
        PanelRequest::ForSelection(kClassBoxObj, objects), PanelRequest::Empty(),
        PanelRequest::Mixed(objects)}) {
    std::unique_ptr<PropDlg> panel(MakePropDlg(request));
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->GetHelpId(), 4242);
  }
  EXPECT_EQ(gAsked.size(), 1u);

  // Removed, the kind has the generic panel again.
  EXPECT_EQ(SetPanelMaker(kObjectClass, nullptr), &OwnPanel);
  std::unique_ptr<PropDlg> generic(MakePropDlg(PanelRequest::ForList(kObjectClass, &list, 7)));
  EXPECT_EQ(generic->GetHelpId(), PropDlg::kHelpId);
  EXPECT_EQ(SetPanelMaker(kObjectClass, nullptr), nullptr);
}

}  // namespace
