/*
 * Runs the welcome menu's loop against scripted dialogs instead of the real one. The fixture
 * installs a maker that counts each showing and hands out a dialog ending with the next scripted
 * choice; Run passes that choice to the matching action, whose scripted answer decides whether the
 * dialog is shown again. The maker and the actions share one Script, which must be refilled before
 * each Run. The last test takes the maker away and expects the command to be unavailable.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/appwin.h"
#include "app/welcomemenu.h"

namespace {

using namespace WelcomeMenu;

// A dialog that ends with the next scripted choice.
class ScriptedDialog : public IntroDialog {
 public:
  explicit ScriptedDialog(int choice) : choice_(choice) {}
  int Exec() override { return choice_; }

 private:
  int choice_;
};

struct Script {
  std::deque<int> choices;   // what the user presses, one per showing
  std::vector<bool> results;  // what each action answers, in order
  std::vector<std::string> calls;
  int shown = 0;

  Actions MakeActions() {
    // The actions keep a pointer to this Script, so it must stay in place while they are in use.
    // Once the scripted answers run out they report success, which ends the loop.
    auto act = [this](const char* name) {
      return [this, name](AppWin&) {
        calls.push_back(name);
        const bool result = results.empty() ? true : results.front();
        if (!results.empty()) results.erase(results.begin());
        return result;
      };
    };
    return {act("new"), act("open"), act("sample"), act("wizard"), act("photo")};
  }
};

class WelcomeMenuTest : public testing::Test {
 protected:
  WelcomeMenuTest() {
    previous_ = SetIntroDialogMaker([this](AppWin&) -> std::unique_ptr<IntroDialog> {
      ++script.shown;
      // An exhausted script closes the dialog with -1, so a Run that shows it too often still ends
      // and fails on the count.
      const int choice = script.choices.empty() ? -1 : script.choices.front();
      if (!script.choices.empty()) script.choices.pop_front();
      return std::make_unique<ScriptedDialog>(choice);
    });
  }
  ~WelcomeMenuTest() override { SetIntroDialogMaker(std::move(previous_)); }

  Script script;
  AppWin frame;
  IntroDialogMaker previous_;
};

}  // namespace

TEST_F(WelcomeMenuTest, TheDialogComesBackUntilAChoiceIsCarriedOut) {
  const struct {
    const char* name;
    std::deque<int> choices;
    std::vector<bool> results;
    std::vector<std::string> calls;
    int shown;
  } cases[] = {
      {"new design at once", {kNewDesign}, {true}, {"new"}, 1},
      {"open cancelled, then a sample", {kOpenDesign, kOpenSample}, {false, true}, {"open", "sample"}, 2},
      {"wizard cancelled, then closed", {kNewWithWizard, -1}, {false}, {"wizard"}, 2},
      {"photo edition not started, then new", {kDesignOverPhoto, kNewDesign}, {false, true},
       {"photo", "new"}, 2},
      {"an unknown button closes it", {4}, {}, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigns into the same object, so the pointer held by the fixture's maker stays valid.
    script = Script{};
    script.choices = c.choices;
    script.results = c.results;
    WelcomeMenu::Run(frame, script.MakeActions());
    EXPECT_EQ(script.calls, c.calls);
    EXPECT_EQ(script.shown, c.shown);
  }
}

TEST(WelcomeMenu, WithoutItsDialogTheMenuIsNotAvailableAndDoesNothing) {
  IntroDialogMaker previous = SetIntroDialogMaker({});
  EXPECT_FALSE(IsAvailable());
  AppWin frame;
  EXPECT_FALSE(frame.IsCommandAvailable(1024));
  int calls = 0;
  Actions actions;
  actions.newDesign = [&](AppWin&) { return ++calls > 0; };
  WelcomeMenu::Run(frame, actions);
  EXPECT_EQ(calls, 0);
  SetIntroDialogMaker(std::move(previous));
}
