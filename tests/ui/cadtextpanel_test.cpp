// The plan text panels: the maker gives them for the add tools' options and
// for selected plan and photo texts, and their help topics are the
// edition's own.
#include <gtest/gtest.h>

#include <memory>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/photo/phototext.h"
#include "objects/plan/cadtext.h"
#include "support/panelscene.h"
#include "support/scopededition.h"
#include "ui/panelregistry.h"
#include "ui/smallpanels.h"

namespace {

// Each case asks MakePropDlg for a panel twice: once from a list request for a class id, as the
// add tools do, and once from the request of an object the control table has just created. Both
// must give a CadTextPropDlg, whichever text class was asked for, and the help id must match the
// edition's row in the table. The constructor registers the creators of both text classes before
// the test body runs.
class CadTextPanelTest : public PanelSceneTest {
 protected:
  CadTextPanelTest() {
    registry.Register(GetCreatorCadText());
    registry.Register(GetCreatorPhotoText());
  }
};

TEST_F(CadTextPanelTest, TextPanelsAnswerTheEditionsHelpTopics) {
  struct Case {
    const char* name;
    Edition edition;
    int classId;
    int listHelp;
    int selectionHelp;
  };
  const Case cases[] = {
      {"photo, plan text", Edition::Photo, kClassCadText, 251, 252},
      {"photo, photo text", Edition::Photo, kClassPhotoText, 251, 252},
      {"pro, plan text", Edition::Pro, kClassCadText, 0, 0},
  };
  InstallSmallPanelMakers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared ahead of both panels, so it is destroyed after them: they are built and asked for
    // their help ids while this edition object lives.
    ScopedEdition edition(c.edition);
    PropRecordList defaults;
    std::unique_ptr<PropDlg> options(
        MakePropDlg(PanelRequest::ForList(c.classId, &defaults, c.classId)));
    ASSERT_NE(dynamic_cast<CadTextPropDlg*>(options.get()), nullptr);
    EXPECT_EQ(options->GetHelpId(), c.listHelp);

    auto* text = static_cast<Object*>(table.CreateControl(c.classId));
    ASSERT_NE(text, nullptr);
    std::unique_ptr<PropDlg> selected(MakePropDlg(text->GetPanelRequest({text})));
    ASSERT_NE(dynamic_cast<CadTextPropDlg*>(selected.get()), nullptr);
    EXPECT_EQ(selected->GetHelpId(), c.selectionHelp);
  }
  RemoveSmallPanelMakers();
}

}  // namespace
