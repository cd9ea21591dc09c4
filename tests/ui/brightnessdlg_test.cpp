// The colour and brightness dialog: the key it starts from and hands back,
// typed values clamped to -100..100, the live preview following the
// values, Reset, and Copy and Paste of the four values (only a block of
// exactly 16 bytes is taken); a texture without a picture still edits.

#include "ui/brightnessdlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <cstring>

#include "memoryclipboard.h"
#include "render/pixelops.h"
#include "support/fakeapp.h"
#include "ui/slider.h"

namespace {

// A small picture with a different colour in each quarter.
QImage Quarters() {
  // The picture is exactly as large as the preview, so the two can be compared pixel by pixel.
  QImage picture(BrightnessDlg::kPreviewSide, BrightnessDlg::kPreviewSide, QImage::Format_ARGB32);
  const int half = BrightnessDlg::kPreviewSide / 2;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb colours[4] = {0xFF204060u, 0xFFC08040u, 0xFF808080u, 0xFF10F010u};
      // The lower half adds 2 and the right half adds 1, so the bottom left quarter takes
      // colours[2].
      picture.setPixel(x, y, colours[(y >= half ? 2 : 0) + (x >= half ? 1 : 0)]);
    }
  }
  return picture;
}

// The picture adjusted as the preview should show it.
QImage Adjusted(const QImage& source, int b, int c, int s, int t) {
  QImage out(source.size(), QImage::Format_ARGB32);
  // The row lengths are passed in pixels, hence bytesPerLine / 4 for 32-bit pixels. As the
  // expected picture comes from AdjustImageColors itself, the preview tests check which values
  // reach the preview and not the colour arithmetic.
  AdjustImageColors(reinterpret_cast<const uint32_t*>(source.constBits()),
                    reinterpret_cast<uint32_t*>(out.bits()), source.width(), source.height(),
                    static_cast<int>(source.bytesPerLine() / 4),
                    static_cast<int>(out.bytesPerLine() / 4), b, c, s, t);
  return out;
}

// Builds the clipboard block: four 32-bit integers in the machine's byte order, 16 bytes in all.
// QByteArray copies them, so the local array may go.
QByteArray Values(int32_t b, int32_t c, int32_t s, int32_t t) {
  const int32_t values[4] = {b, c, s, t};
  return QByteArray(reinterpret_cast<const char*>(values), sizeof(values));
}

// setText does not emit editingFinished, so the signal is sent by hand to stand for the user
// leaving the field.
void TypeAndLeave(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->editingFinished();
}

// The plain texture name. The tests append "*2" and then brightness, contrast, saturation and hue,
// in that order.
const QString kBark = QStringLiteral("data\\pics\\bark.jpg");

// The clipboard lives as long as the test, so what one dialog copies is still there for the next.
class BrightnessDlgTest : public testing::Test {
 protected:
  FakeApp app;
  MemoryClipboard clipboard;
};

// The four values must agree in the dialog, its fields and its sliders. A null picture is enough
// here because only the numbers matter.
TEST_F(BrightnessDlgTest, StartsFromThePictureKeyAndHandsBackTheEditedKey) {
  struct Case {
    QString key;
    std::array<int, 4> values;
  };
  const Case cases[] = {
      {kBark + QStringLiteral("*2*10*20*-5*7"), {10, 20, -5, 7}},
      {kBark, {0, 0, 0, 0}},
      // A gradient key carries no adjustments.
      {QStringLiteral("*1*4278190080*4294967295"), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    BrightnessDlg dialog(nullptr, c.key, QImage());
    EXPECT_EQ(dialog.GetValues(), c.values);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(dialog.GetField(i)->text(), QString::number(c.values[i]));
      EXPECT_FLOAT_EQ(dialog.GetSlider(i)->GetValue(), static_cast<float>(c.values[i]));
    }
  }
  BrightnessDlg dialog(nullptr, kBark + QStringLiteral("*2*10*20*-5*7"), QImage());
  dialog.show();
  TypeAndLeave(dialog.GetField(3), QStringLiteral("-30"));
  dialog.accept();
  // Only the last number changes, from 7 to -30; the name and the other three come back as they
  // were.
  EXPECT_EQ(dialog.GetTextureKey(), kBark + QStringLiteral("*2*10*20*-5*-30"));
  // All four at 0: the bare name.
  dialog.Reset();
  EXPECT_EQ(dialog.GetTextureKey(), kBark);
}

// A number is read from the front of the text: a leading space is skipped and reading stops at the
// first character that does not fit, so "-7x" gives -7.
TEST_F(BrightnessDlgTest, TypedValuesAreClampedAndMoveTheSlider) {
  struct Case {
    const char* typed;
    int value;
  };
  const Case cases[] = {{"250", 100}, {"-250", -100}, {"abc", 0}, {" 42", 42}, {"-7x", -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The values start at 5, so the 0 expected for "abc" shows that unreadable text counts as zero
    // and does not bring back the former value.
    BrightnessDlg dialog(nullptr, kBark + QStringLiteral("*2*5*5*5*5"), QImage());
    dialog.show();
    TypeAndLeave(dialog.GetField(1), QString::fromLatin1(c.typed));
    EXPECT_EQ(dialog.GetField(1)->text(), QString::number(c.value));
    EXPECT_EQ(dialog.GetValues()[1], c.value);
    EXPECT_FLOAT_EQ(dialog.GetSlider(1)->GetValue(), static_cast<float>(c.value));
  }
  // A value typed but not yet left is taken, clamped, by OK.
  BrightnessDlg dialog(nullptr, kBark, QImage());
  dialog.show();
  // No editingFinished is sent here, so accept has to read the field itself.
  dialog.GetField(0)->setText(QStringLiteral("300"));
  dialog.accept();
  EXPECT_EQ(dialog.GetValues()[0], 100);
}

TEST_F(BrightnessDlgTest, PreviewFollowsTheValuesAndResetShowsThePictureUnadjusted) {
  const QImage source = Quarters();
  BrightnessDlg dialog(nullptr, kBark + QStringLiteral("*2*30*0*0*0"), source);
  dialog.show();
  EXPECT_EQ(dialog.GetPreview()->GetPicture(), Adjusted(source, 30, 0, 0, 0));
  TypeAndLeave(dialog.GetField(2), QStringLiteral("-60"));
  // The expected picture is computed from the source in one pass. A preview that adjusted its last
  // result again would apply the brightness of 30 twice.
  EXPECT_EQ(dialog.GetPreview()->GetPicture(), Adjusted(source, 30, 0, -60, 0));
  dialog.Reset();
  EXPECT_EQ(dialog.GetValues(), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(dialog.GetPreview()->GetPicture(), source);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dialog.GetField(i)->text(), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(dialog.GetSlider(i)->GetValue(), 0.0f);
  }
}

// Four times -1 counts as no adjustment. Once one value differs, the remaining -1s are applied as
// real values, so the expected call passes -2, -1, -1, -1.
TEST_F(BrightnessDlgTest, KeyOfAllMinusOneShowsThePictureUntilAValueChanges) {
  const QImage source = Quarters();
  BrightnessDlg dialog(nullptr, kBark + QStringLiteral("*2*-1*-1*-1*-1"), source);
  dialog.show();
  EXPECT_EQ(dialog.GetPreview()->GetPicture(), source);
  TypeAndLeave(dialog.GetField(0), QStringLiteral("-2"));
  EXPECT_EQ(dialog.GetPreview()->GetPicture(), Adjusted(source, -2, -1, -1, -1));
}

// The key names a picture that is not there and none is handed over. The preview has nothing to
// show but still composes its frame at full size, and the other three values survive an edit.
TEST_F(BrightnessDlgTest, WithoutAPictureTheFrameIsDrawnAndValuesStillSet) {
  BrightnessDlg dialog(nullptr, QStringLiteral("data\\pics\\missing.jpg*2*1*2*3*4"));
  dialog.show();
  EXPECT_TRUE(dialog.GetSourcePicture().isNull());
  EXPECT_TRUE(dialog.GetPreview()->GetPicture().isNull());
  EXPECT_EQ(dialog.GetPreview()->Compose().size(),
            QSize(FramedPreview::kSide, FramedPreview::kSide));
  TypeAndLeave(dialog.GetField(0), QStringLiteral("9"));
  dialog.accept();
  EXPECT_EQ(dialog.GetTextureKey(), QStringLiteral("data\\pics\\missing.jpg*2*9*2*3*4"));
}

TEST_F(BrightnessDlgTest, CopyInOneDialogPastesIntoAnotherAndTheirPreviewFollows) {
  const QImage source = Quarters();
  BrightnessDlg first(nullptr, kBark + QStringLiteral("*2*11*-22*33*-44"), source);
  first.show();
  // Nothing has been copied yet, so there is nothing to paste; Copy then enables the button in the
  // same dialog.
  EXPECT_FALSE(first.GetPasteButton()->isEnabled());
  first.Copy();
  EXPECT_TRUE(first.GetPasteButton()->isEnabled());
  EXPECT_EQ(clipboard.data.begin()->second, Values(11, -22, 33, -44));

  BrightnessDlg second(nullptr, QStringLiteral("data\\pics\\stone.jpg"), source);
  second.show();
  second.Paste();
  EXPECT_EQ(second.GetValues(), (std::array<int, 4>{11, -22, 33, -44}));
  EXPECT_EQ(second.GetPreview()->GetPicture(), Adjusted(source, 11, -22, 33, -44));
  // Pasting replaces only the four values, and the second dialog keeps its own texture name.
  const TextureKey key = ParseTextureKey(second.GetTextureKey());
  EXPECT_EQ(key.name, QStringLiteral("data\\pics\\stone.jpg"));
  EXPECT_EQ((std::array<int, 4>{key.brightness, key.contrast, key.saturation, key.hue}),
            (std::array<int, 4>{11, -22, 33, -44}));
}

TEST_F(BrightnessDlgTest, PasteTakesOnlyABlockOfExactlySixteenBytes) {
  const QByteArray good = Values(1, 2, 3, 4);
  // One value too few (12 bytes), one too many (20) and an empty block. Each has to leave the
  // starting 9s alone.
  const QByteArray blocks[] = {good.left(12), good + QByteArray(4, '\0'), QByteArray()};
  for (const QByteArray& block : blocks) {
    SCOPED_TRACE(block.size());
    clipboard.Put(ClipFormat::kBrightness, block);
    BrightnessDlg dialog(nullptr, kBark + QStringLiteral("*2*9*9*9*9"), QImage());
    dialog.show();
    dialog.Paste();
    EXPECT_EQ(dialog.GetValues(), (std::array<int, 4>{9, 9, 9, 9}));
  }
  // Another format's data is no brightness data.
  clipboard.Put(ClipFormat::kMaterial, good);
  // The block has the right length but lies under another format. Paste is called directly, past
  // the disabled button, so it has to turn the data down itself.
  BrightnessDlg dialog(nullptr, kBark, QImage());
  dialog.show();
  EXPECT_FALSE(dialog.GetPasteButton()->isEnabled());
  dialog.Paste();
  EXPECT_EQ(dialog.GetValues(), (std::array<int, 4>{0, 0, 0, 0}));
}

}  // namespace
