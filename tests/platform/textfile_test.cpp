/*
 * Checks the conversion between text and bytes in UTF-8, UTF-16 and Latin-1, the detection of the
 * encoding, and the line and file helpers built around it. Most tests feed DecodeText with bytes,
 * either from EncodeText or written out by hand, and compare both the text and the detected
 * encoding. Damaged input must still give valid text, with U+FFFD in place of what cannot be
 * decoded. The file test then checks that reading and writing go through the same encodings and
 * report failures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <vector>

#include "platform/textfile.h"

using platform::DecodeText;
using platform::EncodeText;
using platform::TextEncoding;

namespace {

// U+FFFD, the Unicode replacement character that stands in the decoded text wherever the input was
// invalid.
const char16_t kFffd = 0xFFFD;

// Takes int because values above 0x7F, such as 0xFF, would be a narrowing error in a braced list
// where char is signed.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// Wraps UTF-16 code units as they are; QChar has the size and layout of char16_t. A character
// outside the BMP therefore counts as two.
QString Text(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

}  // namespace

TEST(TextFile, RoundTripsNonAsciiTextInEveryEncoding) {
  // These fit in Latin-1, so in UTF-16 the high byte of each unit is zero. That makes them
  // recognisable as UTF-16 without a mark, and they alone are used for that check below.
  const std::vector<QString> latinTexts = {
      QStringLiteral("plain ASCII"),
      QStringLiteral("Gr\u00FC\u00DFe \u00C6\u00D8\u00C5 caf\u00E9"),
      QStringLiteral("line one\r\nline two\r\n"),
  };
  // These survive every marked encoding and UTF-8, but are kept out of the check on unmarked
  // UTF-16: the empty text gives no bytes to judge by, and the others have characters with a
  // non-zero high byte.
  const std::vector<QString> otherTexts = {
      QString(),
      Text(u"\u65E5\u672C\u8A9E \u20AC \u0416"),
      Text(u"\U0001F337 tulip \U0001D11E clef \U00010348"),  // outside the BMP
      Text(u"\uFEFF mark inside"),
  };
  const TextEncoding marked[] = {TextEncoding::kUtf16LeBom, TextEncoding::kUtf16BeBom,
                                 TextEncoding::kUtf8Bom};
  for (TextEncoding encoding : marked) {
    for (const auto* texts : {&latinTexts, &otherTexts}) {
      for (const QString& text : *texts) {
        TextEncoding detected{};
        EXPECT_EQ(DecodeText(EncodeText(text, encoding), &detected), text) << text.toStdString();
        EXPECT_EQ(detected, encoding);
      }
    }
  }
  // Without a mark: UTF-8 always, little-endian UTF-16 when it looks like it.
  for (const auto* texts : {&latinTexts, &otherTexts}) {
    for (const QString& text : *texts) {
      // In plain UTF-8 a leading U+FEFF is written as EF BB BF, the same bytes as a mark, so
      // decoding would drop it. In the marked encodings above, the real mark comes first and the
      // character after it is kept.
      if (text.startsWith(QChar(0xFEFF))) continue;
      EXPECT_EQ(DecodeText(EncodeText(text, TextEncoding::kUtf8)), text);
    }
  }
  for (const QString& text : latinTexts) {
    TextEncoding detected{};
    EXPECT_EQ(DecodeText(EncodeText(text, TextEncoding::kUtf16Le), &detected), text);
    EXPECT_EQ(detected, TextEncoding::kUtf16Le);
  }
}

TEST(TextFile, EncodesByteForByte) {
  // The clef U+1D11E needs a surrogate pair: less 0x10000 it is 0xD11E, whose upper ten bits 0x34
  // give D834 and lower ten bits 0x11E give DD1E. Little-endian order stores that as 34 D8 1E DD.
  // The line end must stay CR LF, neither doubled nor shortened.
  const QString text = Text(u"A\u20AC\U0001D11E\r\n");
  EXPECT_EQ(EncodeText(text, TextEncoding::kUtf16LeBom),
            Bytes({0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD, 0x0D, 0x00, 0x0A,
                   0x00}));
  EXPECT_EQ(EncodeText(text, TextEncoding::kUtf16BeBom),
            Bytes({0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC, 0xD8, 0x34, 0xDD, 0x1E, 0x00, 0x0D, 0x00,
                   0x0A}));
  EXPECT_EQ(EncodeText(text, TextEncoding::kUtf8Bom),
            Bytes({0xEF, 0xBB, 0xBF, 0x41, 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E, 0x0D, 0x0A}));
  // Latin-1 has one byte per character, so U+00DF becomes DF while the euro sign, beyond 0xFF, is
  // lost as a question mark.
  EXPECT_EQ(EncodeText(QStringLiteral("\u00DF\u20AC"), TextEncoding::kLatin1), Bytes({0xDF, '?'}));
}

TEST(TextFile, DecodesDamagedInputWithoutCrashing) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString expected;
    TextEncoding encoding;
  };
  // In UTF-16 each unpaired surrogate gives one U+FFFD and so does a leftover odd byte, while
  // intact neighbours are kept. For example, after the mark 3D D8 37 holds the lone unit D83D and
  // then a single byte, hence two replacements. The mark itself never shows in the text. Empty
  // input and a lone FF, too short to be a mark, are reported as UTF-8.
  const std::vector<Case> cases = {
      {"only a mark", Bytes({0xFF, 0xFE}), QString(), TextEncoding::kUtf16LeBom},
      {"odd trailing byte", Bytes({0xFF, 0xFE, 'A', 0, 'B'}), Text(u"A\uFFFD"),
       TextEncoding::kUtf16LeBom},
      {"high surrogate before a letter", Bytes({0xFF, 0xFE, 0x00, 0xD8, 'A', 0}),
       Text(u"\uFFFDA"), TextEncoding::kUtf16LeBom},
      {"lone low surrogate", Bytes({0xFF, 0xFE, 'A', 0, 0x00, 0xDC}), Text(u"A\uFFFD"),
       TextEncoding::kUtf16LeBom},
      {"high surrogate at the end", Bytes({0xFF, 0xFE, 'A', 0, 0x3D, 0xD8}), Text(u"A\uFFFD"),
       TextEncoding::kUtf16LeBom},
      {"surrogates in the wrong order", Bytes({0xFF, 0xFE, 0x00, 0xDC, 0x00, 0xD8}),
       Text(u"\uFFFD\uFFFD"), TextEncoding::kUtf16LeBom},
      {"half a surrogate pair and an odd byte", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x37}),
       Text(u"\uFFFD\uFFFD"), TextEncoding::kUtf16LeBom},
      {"big-endian pair", Bytes({0xFE, 0xFF, 0x00, 'A', 0xD8, 0x34, 0xDD, 0x1E}),
       Text(u"A\U0001D11E"), TextEncoding::kUtf16BeBom},
      {"little-endian without a mark", Bytes({'H', 0, 'i', 0, '\r', 0, '\n', 0}),
       QStringLiteral("Hi\r\n"), TextEncoding::kUtf16Le},
      {"little-endian without a mark, odd", Bytes({'H', 0, 'i', 0, '!'}), Text(u"Hi\uFFFD"),
       TextEncoding::kUtf16Le},
      {"UTF-8 without a mark", QByteArray("Gr\xC3\xBC\xC3\x9F" "e"),
       QStringLiteral("Gr\u00FC\u00DFe"), TextEncoding::kUtf8},
      {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBFZ\xF0\x9F\x8C\xB7"), Text(u"Z\U0001F337"),
       TextEncoding::kUtf8Bom},
      {"a single stray byte", Bytes({0xFF}), Text(u"\uFFFD"), TextEncoding::kUtf8},
      {"nothing", QByteArray(), QString(), TextEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    TextEncoding detected{};
    EXPECT_EQ(DecodeText(c.bytes, &detected), c.expected) << c.what;
    EXPECT_EQ(detected, c.encoding) << c.what;
  }
}

TEST(TextFile, InvalidUtf8BecomesReplacementCharacters) {
  const QByteArray samples[] = {
      QByteArray("a\xC0\xAFz"),          // overlong '/'
      QByteArray("a\xED\xA0\x80z"),      // encoded surrogate
      QByteArray("a\xF4\x90\x80\x80z"),  // beyond U+10FFFF
      QByteArray("a\x80z"),              // stray continuation byte
  };
  for (const QByteArray& bytes : samples) {
    EXPECT_FALSE(platform::IsValidUtf8(bytes)) << bytes.toHex().toStdString();
    const QString text = DecodeText(bytes);
    // The letters on both sides show that damage stays local: the decoder must pick up again at
    // the z instead of swallowing it or giving up.
    EXPECT_TRUE(text.startsWith(u'a') && text.endsWith(u'z')) << bytes.toHex().toStdString();
    EXPECT_TRUE(text.contains(QChar(kFffd))) << bytes.toHex().toStdString();
  }
  EXPECT_TRUE(platform::IsValidUtf8(QByteArray("plain \xC3\xA9 \xF0\x9F\x8C\xB7")));

  // A sequence cut off at the end of the file.
  const QByteArray cut("ab\xE2\x82");
  EXPECT_FALSE(platform::IsValidUtf8(cut));
  const QString text = DecodeText(cut);
  // E2 82 are the first two of the three bytes of a euro sign. How many replacements they give is
  // left open, but there must be at least one, and the assertion stops the test before sliced(2)
  // if the text is too short.
  ASSERT_GT(text.size(), 2);
  EXPECT_TRUE(text.startsWith(QStringLiteral("ab")));
  for (QChar ch : QStringView(text).sliced(2)) EXPECT_EQ(ch.unicode(), kFffd);
}

TEST(TextFile, EightBitFallbackForOlderFiles) {
  TextEncoding detected{};
  // The third argument allows the fallback to Latin-1. DF followed by a plain letter is not valid
  // UTF-8, so each byte is taken as one character. The literal is split before the "e" because a
  // hex escape would otherwise take it as another digit.
  EXPECT_EQ(DecodeText(QByteArray("Stra\xDF" "e"), &detected, true), QStringLiteral("Stra\u00DFe"));
  EXPECT_EQ(detected, TextEncoding::kLatin1);
  // Valid UTF-8 stays UTF-8.
  EXPECT_EQ(DecodeText(QByteArray("Stra\xC3\x9F" "e"), &detected, true),
            QStringLiteral("Stra\u00DFe"));
  EXPECT_EQ(detected, TextEncoding::kUtf8);
}

TEST(TextFile, RandomBytesGiveBoundedValidText) {
  // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 63, which includes empty input and odd lengths.
    QByteArray bytes(qsizetype(random() % 64), Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    // Half the rounds start with a mark to reach every decoder.
    if (round % 2 && bytes.size() >= 2) {
      // Odd rounds alternate between the two marks: round 1 starts with FF FE for little-endian
      // and round 3 with FE FF for big-endian.
      bytes[0] = static_cast<char>(round % 4 == 1 ? 0xFF : 0xFE);
      bytes[1] = static_cast<char>(round % 4 == 1 ? 0xFE : 0xFF);
    }
    for (bool latin1 : {false, true}) {
      const QString text = DecodeText(bytes, nullptr, latin1);
      // Decoding may not give more UTF-16 units than there were bytes. Four bytes of UTF-8 make at
      // most four replacements, or two units when they are valid.
      ASSERT_LE(text.size(), bytes.size()) << bytes.toHex().toStdString();
      // No unpaired surrogate may be left in the result, whatever the bytes were.
      ASSERT_TRUE(text.isValidUtf16()) << bytes.toHex().toStdString();
    }
  }
}

TEST(TextFile, SplitsAndJoinsLines) {
  struct Case {
    QString text;
    QStringList lines;
  };
  // A line end closes a line and does not open another, so text with a final line end has no extra
  // empty line. CR LF counts as one end, CR or LF alone as one each: in "a\r\r\nb" the first CR
  // closes "a" and the CR LF closes an empty line, while "\n\r" is two ends and so two empty
  // lines.
  const std::vector<Case> cases = {
      {QString(), {}},
      {QStringLiteral("one"), {QStringLiteral("one")}},
      {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
      {QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
      {QStringLiteral("a\nb\rc\r\n"),
       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("a\r\r\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
      {QStringLiteral("a\n\nb\n"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
      {QStringLiteral("\r\n"), {QString()}},
      {QStringLiteral("\n\r"), {QString(), QString()}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SplitLines(c.text), c.lines) << c.text.toStdString();
    // This holds because JoinLines ends every line, the last included: a list with one empty
    // string becomes "\r\n" and splits back into one empty line, which stays distinct from an
    // empty list.
    EXPECT_EQ(platform::SplitLines(platform::JoinLines(c.lines)), c.lines);
  }
  EXPECT_EQ(platform::JoinLines({QStringLiteral("a"), QString(), QStringLiteral("b")}),
            QStringLiteral("a\r\n\r\nb\r\n"));
}

TEST(TextFile, WritesAndReadsFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("log.txt"));
  const QString text = Text(u"12:00:01 Gr\u00FC\u00DFe \U0001F337\r\n");
  QString error;
  ASSERT_TRUE(platform::WriteTextFile(path, text, TextEncoding::kUtf16LeBom, &error))
      << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Comparing the raw bytes shows that writing neither adds anything to the encoded text nor
  // converts its line ends.
  EXPECT_EQ(file.readAll(), EncodeText(text, TextEncoding::kUtf16LeBom));
  file.close();

  QString read;
  TextEncoding detected{};
  ASSERT_TRUE(platform::ReadTextFile(path, &read, &error, &detected));
  EXPECT_EQ(read, text);
  EXPECT_EQ(detected, TextEncoding::kUtf16LeBom);

  // Over the caller's limit, or missing: a failure with a message naming the file.
  EXPECT_FALSE(platform::ReadTextFile(path, &read, &error, nullptr, 4));
  // The string still held the text of the successful read, so a failed read must clear it and not
  // leave old content behind.
  EXPECT_TRUE(read.isEmpty());
  EXPECT_TRUE(error.contains(path));
  const QString missing = dir.filePath(QStringLiteral("missing.txt"));
  EXPECT_FALSE(platform::ReadTextFile(missing, &read, &error));
  EXPECT_TRUE(error.contains(missing));
  // A failed write reports failure.
  EXPECT_FALSE(platform::WriteTextFile(dir.filePath(QStringLiteral("no/such/folder.txt")), text,
                                       TextEncoding::kUtf8, &error));
  EXPECT_FALSE(error.isEmpty());
}
