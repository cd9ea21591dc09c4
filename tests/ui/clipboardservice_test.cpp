#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "app/clipboardservice.h"

TEST(SystemClipboardTest, EachFormatTravelsUnderItsOwnTypeAndReplacesWhatWasThere) {
  SystemClipboard clipboard;
  const QString objects = QStringLiteral("Scene Hortane Pro 209");
  const QString shapes = QStringLiteral("Shape Hortane Pro 209");
  const QString otherProgram = QStringLiteral("Scene Hortane Photo 209");

  ASSERT_TRUE(clipboard.SetData(objects, QByteArray("\x01\x02\x00\x03", 4)));
  EXPECT_TRUE(clipboard.HasFormat(objects));
  EXPECT_FALSE(clipboard.HasFormat(shapes));
  EXPECT_FALSE(clipboard.HasFormat(otherProgram));
  QByteArray bytes;
  ASSERT_TRUE(clipboard.GetData(objects, bytes));
  EXPECT_EQ(bytes, QByteArray("\x01\x02\x00\x03", 4));
  EXPECT_FALSE(clipboard.GetData(shapes, bytes));

  // Putting a shape there empties the clipboard of the objects.
  ASSERT_TRUE(clipboard.SetData(shapes, "outline"));
  EXPECT_TRUE(clipboard.HasFormat(shapes));
  EXPECT_FALSE(clipboard.HasFormat(objects));

  // Text copied by another program is not the scene's data.
  QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
  EXPECT_FALSE(clipboard.HasFormat(shapes));
}

TEST(SystemClipboardTest, FormatNamesBecomeValidMimeTypes) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"Scene Hortane Pro 209", "application/x-quorvane-scene-hortane-pro-209"},
      {"LineStyle Hortane Photo 7", "application/x-quorvane-linestyle-hortane-photo-7"},
      {"Odd/name;x=y", "application/x-quorvane-odd-name-x-y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemClipboard::MimeTypeOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.type));
  }
}
