// The help texts' tokens, as the help bar's pictures and as the words the
// status line shows in its place: the token table, case, a "$" that begins
// no token, the progress marker and the length limits.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "app/helpbartext.h"
#include "ui/skinpainter.h"

namespace {

using HelpBarText::Convert;
using HelpBarText::Form;

QString Icon(int index) { return QChar(HelpBarText::kIconCode) + QString::number(index); }

TEST(HelpBarText, TokensBecomeWordsOrPictures) {
  struct Case {
    QString text;
    QString words;
    QString icons;
  };
  const std::vector<Case> cases = {
      {"Add Deck $BAR $LCLICK to draw deck $BAR $RCLICK when done",
       "Add Deck | click to draw deck | right-click when done",
       "Add Deck " + Icon(11) + " click" + Icon(9) + " to draw deck " + Icon(11) + " click" +
           Icon(10) + " when done"},
      {"$F1", "F1 for help", Icon(15) + " for help"},
      {"$BACK to undo", "Backspace to undo", Icon(17) + Icon(18) + " to undo"},
      {"hold $CTRL $PLUS $LCLICK", "hold Ctrl + click", "hold " + Icon(13) + " " + Icon(16) + " click" + Icon(9)},
      {"$LDRAG $RDRAG $SHIFT $ENTER $ESC", "drag right-drag Shift Enter Esc",
       "drag" + Icon(9) + " drag" + Icon(10) + " " + Icon(12) + " " + Icon(14) + " " + Icon(19)},
      // Tokens are found without regard to case.
      {"$lclick here", "click here", "click" + Icon(9) + " here"},
      // A "$" that begins no token ends the replacement there.
      {"Price $5 $LCLICK", "Price $5 $LCLICK", "Price $5 $LCLICK"},
      {"$LCLICK costs $5 $BAR", "click costs $5 $BAR", "click" + Icon(9) + " costs $5 $BAR"},
      {"no tokens", "no tokens", "no tokens"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    int progress = 0;
    EXPECT_EQ(Convert(c.text, Form::kWords, &progress), c.words);
    EXPECT_EQ(progress, -1);
    EXPECT_EQ(Convert(c.text, Form::kIcons), c.icons);
  }
}

TEST(HelpBarText, AProgressMarkerEndsTheTextAndGivesItsNumber) {
  struct Case {
    QString text;
    QString shown;
    int progress;
  };
  const std::vector<Case> cases = {
      {"Saving $BAR design$PROGRESS:40", "Saving | design", 40},
      {"Loading $progress: 7 files", "Loading ", 7},
      {"Loading$PROGRESS:", "Loading", 0},
      {"Loading$PROGRESS:-3", "Loading", -3},
      {"Loading$PROGRESS:x", "Loading", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    int progress = 99;
    EXPECT_EQ(Convert(c.text, Form::kWords, &progress), c.shown);
    EXPECT_EQ(progress, c.progress);
  }
}

TEST(HelpBarText, TextsAreCutToTheBarsLimits) {
  // The source is cut before its tokens are replaced...
  const QString longText = QString(HelpBarText::kMaxSource - 2, u'a') + QStringLiteral("$BAR");
  EXPECT_EQ(Convert(longText, Form::kWords), QString(HelpBarText::kMaxSource - 2, u'a') + "$B");
  // ...and the result never grows beyond its own limit.
  const QString many = QStringLiteral("$F1").repeated(200);
  EXPECT_EQ(Convert(many, Form::kWords).size(), HelpBarText::kMaxResult);
  EXPECT_TRUE(Convert(many, Form::kWords).startsWith(QStringLiteral("F1 for helpF1 for help")));
  EXPECT_EQ(Convert(many, Form::kIcons).size(), HelpBarText::kMaxResult);
}

TEST(HelpBarText, OnlyThePrivateUseMarkerBecomesAPicture) {
  // "\u00ff" is a letter that names and help texts may hold: followed by
  // digits it must stay text, while the bar's own codes still become
  // pictures.
  const QString name = QStringLiteral("Bl\u00ff12 $BAR \u00ff3");
  const QString converted = Convert(name, Form::kIcons);
  EXPECT_EQ(converted, QStringLiteral("Bl\u00ff12 ") + Icon(11) + QStringLiteral(" \u00ff3"));
  const std::vector<RichTextPart> parts = ParseRichText(converted);
  const std::vector<RichTextPart> expected = {{QStringLiteral("Bl\u00ff12 "), 11},
                                              {QStringLiteral(" \u00ff3"), -1}};
  EXPECT_EQ(parts, expected);
  EXPECT_EQ(HelpBarText::kIconCode, kInlineIconCode);
  EXPECT_EQ(QChar(kInlineIconCode).category(), QChar::Other_PrivateUse);
}

}  // namespace
