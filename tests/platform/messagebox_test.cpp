/*
 * Checks which answer a message box gives: without a handler it follows from the button type, and
 * with one the handler decides after seeing the whole request.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/messagebox.h"

using namespace platform;

TEST(MessageBox, ClosedBoxAnswersByType) {
  struct Case {
    unsigned type;
    int answer;
  };
  // Icon flags share the value with the button type and must not change the answer.
  const Case cases[] = {
      {kMbOk, kIdOk},
      {kMbOk | kMbIconError, kIdOk},
      {kMbOkCancel, kIdCancel},
      {kMbYesNoCancel | kMbIconQuestion, kIdCancel},
      {kMbYesNo | kMbIconWarning, kIdNo},
      {kMbRetryCancel, kIdCancel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultAnswer(c.type), c.answer) << c.type;
    EXPECT_EQ(ShowMessageBox("text", "caption", c.type), c.answer) << c.type;
  }
}

TEST(MessageBox, InstalledHandlerAnswersAndSeesTheRequest) {
  std::vector<MessageBoxRequest> seen;
  MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
    seen.push_back(r);
    return kIdYes;
  });
  EXPECT_FALSE(old);
  EXPECT_EQ(ShowMessageBox("Save changes?", "Hortane Pro", kMbYesNoCancel), kIdYes);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Save changes?");
  EXPECT_EQ(seen[0].caption, "Hortane Pro");
  EXPECT_EQ(seen[0].type, unsigned(kMbYesNoCancel));

  // The handler holds a reference to seen, so it has to be removed before this test returns.
  SetMessageBoxHandler({});
  EXPECT_EQ(ShowMessageBox("again", "x", kMbYesNo), kIdNo);
  EXPECT_EQ(seen.size(), 1u);
}
