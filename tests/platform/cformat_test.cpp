/*
 * Checks that the platform's number formatting and parsing use the decimal point whatever the
 * locale says, and that parsing reports how many characters it took. One test runs under a
 * decimal-comma locale, set for its scope and then undone; the others cover long output, message
 * arguments and integers.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <string>

#include "platform/cformat.h"

namespace {

// Switches the process to a decimal-comma locale, as a German desktop
// session would, for one test.
class DecimalCommaLocale {
 public:
  // The string setlocale returns may be overwritten by the next call, so it is copied before the
  // locale changes.
  DecimalCommaLocale() {
    old_ = std::setlocale(LC_ALL, nullptr);
    ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_ALL, old_.c_str());
    QLocale::setDefault(QLocale::c());
  }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

TEST(CFormat, FormatsAndParsesWithThePointUnderADecimalCommaLocale) {
  DecimalCommaLocale german;
  if (!german.ok()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh makes it)";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
  ASSERT_STREQ(buffer, "1,5") << "the locale did not take effect";

  EXPECT_EQ(platform::CFormat("%.2f|%d|%s|%g", 1.5, -42, "x\xc3\xa9", 0.25),
            QString::fromUtf8("1.50|-42|x\xc3\xa9|0.25"));
  int used = 0;
  // Two spaces and the six characters of "-12.75" make 8; the unit is left unread.
  EXPECT_DOUBLE_EQ(platform::ParseCDouble(u"  -12.75mm", &used), -12.75);
  EXPECT_EQ(used, 8);
  EXPECT_DOUBLE_EQ(platform::ParseCDouble(u"3,5", &used), 3.0);

  // What the programs do at start: the C library's numbers get the point back.
  platform::ForceCNumericLocale();
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
  EXPECT_STREQ(buffer, "1.5");
}

TEST(CFormat, LongOutputAndMessageArguments) {
  std::string longText(2000, 'a');
  EXPECT_EQ(platform::CFormat("<%s>", longText.c_str()).size(), 2002);
  EXPECT_EQ(platform::FormatWithArg("Error opening %s", "a%sb"), QString("Error opening a%sb"));
  EXPECT_EQ(platform::FormatWithArg("No argument", "x"), QString("No argument"));
}

TEST(CFormat, ParsesIntegersAndRejectsNonNumbers) {
  struct Case {
    const char16_t* text;
    int base;
    long long value;
    int used;
  };
  const Case cases[] = {
      {u"42", 10, 42, 2},  {u" -7x", 10, -7, 3}, {u"0x1F", 16, 31, 4},
      {u"abc", 10, 0, 0},  {u"", 10, 0, 0},     {u"\u0663", 10, 0, 0},
  };
  // Leading blanks count as used, so " -7x" takes 3 characters. A text without a number gives 0
  // for both, and so does a digit outside ASCII.
  for (const Case& c : cases) {
    int used = -1;
    EXPECT_EQ(platform::ParseCInteger(c.text, c.base, &used), c.value);
    EXPECT_EQ(used, c.used);
  }
}

}  // namespace
