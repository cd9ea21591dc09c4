// Picture conversion with a colour variation, and numbered texture
// sequences.
#include "render/picturetools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "core/filemgr.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// Converts picture files and loads numbered texture sequences from a fake program folder. The
// tests create their inputs with Qt under full paths from Real, then call the tools with
// backslashed paths relative to that folder, which the installed file manager resolves. That
// manager is a member of the fixture, so TearDown puts the previous one back before it is
// destroyed.
class PictureToolsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetSuperFileMgr(&files_);
    QDir().mkpath(app_.programFolder + QStringLiteral("data/pics"));
  }
  void TearDown() override { SetSuperFileMgr(previous_); }

  QString Real(const QString& name) const { return app_.programFolder + name; }

  FakeApp app_;
  SuperFileMgr files_;
  SuperFileMgr* previous_ = nullptr;
};

TEST_F(PictureToolsTest, ConvertsWithAndWithoutAVariation) {
  QImage source(4, 2, QImage::Format_ARGB32);
  source.fill(qRgb(200, 100, 50));
  ASSERT_TRUE(source.save(Real(QStringLiteral("data/pics/in.png"))));

  // The suffix after the file name is not part of the path on disk: in.png is still found, and
  // with no key passed its colours come out unchanged.
  EXPECT_TRUE(ConvertPictureFile(QStringLiteral("data\\pics\\out.bmp"),
                                 QStringLiteral("data\\pics\\in.png*2*0*0*0*0"), nullptr));
  const QImage plain(Real(QStringLiteral("data/pics/out.bmp")));
  ASSERT_EQ(plain.size(), QSize(4, 2));
  EXPECT_EQ(plain.pixel(1, 1), qRgb(200, 100, 50));

  TextureKey grey;
  grey.kind = 2;
  grey.saturation = -100;
  EXPECT_TRUE(ConvertPictureFile(QStringLiteral("data\\pics\\grey.png"),
                                 QStringLiteral("data\\pics\\in.png"), &grey));
  const QImage greyed(Real(QStringLiteral("data/pics/grey.png")));
  ASSERT_EQ(greyed.size(), QSize(4, 2));
  // 0.3 x 200 + 0.59 x 100 + 0.11 x 50 = 124.5, truncated.
  EXPECT_EQ(greyed.pixel(0, 0) & 0xFFFFFFu, 0x7C7C7Cu);

  // A missing or unreadable source writes nothing.
  QFile bad(Real(QStringLiteral("data/pics/bad.png")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  for (const char* name : {"data\\pics\\none.png", "data\\pics\\bad.png"}) {
    EXPECT_FALSE(ConvertPictureFile(QStringLiteral("data\\pics\\never.png"),
                                    QString::fromLatin1(name), nullptr))
        << name;
    // Checked after each failure, so a refused source may not leave even an empty target behind.
    EXPECT_FALSE(QFile::exists(Real(QStringLiteral("data/pics/never.png"))));
  }
}

TEST_F(PictureToolsTest, SequencesRunWhileTheirFramesExist) {
  QImage frame(2, 2, QImage::Format_RGB32);
  frame.fill(Qt::red);
  // Padded to two digits to match the %02d in the pattern. Frame 4 exists, but lies beyond the
  // gap.
  for (int n : {0, 1, 2, 4})
    ASSERT_TRUE(
        frame.save(Real(QStringLiteral("data/pics/fire%1.png").arg(n, 2, 10, QLatin1Char('0')))));

  std::vector<ResRef<Texture>> list;
  LoadTextureSequence(QStringLiteral("data\\pics\\fire%02d.png"), list);
  ASSERT_EQ(list.size(), 3u);  // frame 3 is missing: the sequence ends there
  EXPECT_EQ(list[2]->GetName(), QStringLiteral("data\\pics\\fire02.png"));
  EXPECT_TRUE(list[0]->IsLoaded());

  // The list still holds three textures here, so a size of 1 shows that loading replaces its
  // contents. With no first frame, the default texture stands in.
  LoadTextureSequence(QStringLiteral("data\\pics\\smoke%02d.png"), list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->GetName(), QStringLiteral("default.tga"));

  // A name without a number pattern gives one entry under that name. The file was not created, so
  // only the name is checked.
  LoadTextureSequence(QStringLiteral("data\\pics\\single.png"), list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->GetName(), QStringLiteral("data\\pics\\single.png"));
}

}  // namespace
