// The filter dialogs of the Tools menu against a headless document: the
// preview that follows its delay on a stepped clock (also right after
// opening), OK as one undo step or none, Cancel restoring the exact picture,
// selections and transparent pixels left alone, the amount fields, what the
// settings remember, the colour transform's landmarks, the help topics and
// the main window's entry.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "piceditor/app/app.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/history.h"
#include "piceditor/app/scene.h"
#include "piceditor/appfixture.h"
#include "piceditor/dialogs/commanddialogs.h"
#include "piceditor/dialogs/filterdialogs.h"
#include "piceditor/image/filters.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "piceditor/window/appstart.h"
#include "piceditor/window/appwin.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "util/colormatrix.h"

namespace {

using dantrel::AmountFilterDlg;
using dantrel::BlurDlg;
using dantrel::BrightnessDlg;
using dantrel::GlassDialog;
using dantrel::Image;
using dantrel::SharpenDlg;

// The transparent colour of these tests. The filters must hand it back bit for bit, so the checks
// compare the whole 32-bit value, alpha byte included.
constexpr uint32_t kFilterTestKey = 0x00FF00FF;

// 7 x 6 with strong edges, a transparent pixel inside and alpha 0
// everywhere, as opened files have.
std::unique_ptr<Image> FilterTestPicture() {
  auto picture = dantreltest::UniformPicture(7, 6, 0x00204060);
  // Pixels with an even x + y are light, the others keep the dark base, so each light pixel has
  // dark neighbours. The subtraction never borrows between channels: at x = 6 it gives 0x00DAB48E.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x)
      if ((x + y) % 2 == 0) picture->SetPixel(x, y, 0x00E0C0A0 - uint32_t(x * 0x010203));
  // Column 3 is the last one that FilterTestMask selects, so with that mask this pixel lies inside
  // the selection and has to survive for its colour, not for being outside.
  picture->SetPixel(3, 2, kFilterTestKey);
  return picture;
}

// The left four columns selected.
std::unique_ptr<Image> FilterTestMask() {
  // A mask pixel of 0 means not selected, which is also how the tests read it; selected pixels are
  // white.
  auto mask = dantreltest::UniformPicture(7, 6, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) mask->SetPixel(x, y, 0x00FFFFFF);
  return mask;
}

// Lets one test body run over both amount dialogs, which differ in the filter and in the setting
// that remembers the amount.
enum class FilterTestKind { kBlur, kSharpen };

class DantrelFilterDialogs : public dantreltest::AppFixture {
 protected:
  // The base fixture goes first, because it makes the app_ and scene_ used here. The fade is off
  // so that show() gives an opaque dialog with no fade timer beside the preview's timer.
  void SetUp() override {
    AppFixture::SetUp();
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kOff);
    scene_->SetPicture(FilterTestPicture());
  }
  void TearDown() override {
    // The fade switch is static and so shared by the whole test program; left at kOff it would
    // leak into tests that run later.
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kFollowDesktop);
    AppFixture::TearDown();
  }

  void Select() { scene_->SetMask(FilterTestMask()); }

  // A dialog on the stepped clock, shown (which loads its fields).
  template <class Dialog>
  std::unique_ptr<Dialog> Shown(std::unique_ptr<Dialog> dialog) {
    // The clock goes in before show(), because opening already starts the preview delay; set
    // later, that first time would come from another clock. The lambda reads now_ at the call, so
    // a test moves time by adding to now_, and the dialog must not outlive the fixture.
    dialog->SetClock([this] { return now_; });
    dialog->show();
    return dialog;
  }
  // Gives both dialogs back as their common base, so tests can loop over the kinds. The explicit
  // template argument makes the conversion to the base happen on the way into Shown.
  std::unique_ptr<AmountFilterDlg> OpenAmount(FilterTestKind kind) {
    if (kind == FilterTestKind::kBlur)
      return Shown<AmountFilterDlg>(std::make_unique<BlurDlg>(*app_));
    return Shown<AmountFilterDlg>(std::make_unique<SharpenDlg>(*app_));
  }
  std::unique_ptr<BrightnessDlg> OpenBrightness() {
    return Shown(std::make_unique<BrightnessDlg>(*app_));
  }
  // The reference for an amount of 100: it calls the image function directly and never touches a
  // dialog. A null mask stands for no selection.
  static std::unique_ptr<Image> FullFilter(FilterTestKind kind, const Image* source,
                                           const Image* mask) {
    return kind == FilterTestKind::kBlur ? dantrel::BlurPicture(source, mask, 16)
                                         : dantrel::SharpenPicture(source, mask, 16);
  }
  // Returns a reference, so a test can plant a remembered amount before opening a dialog and read
  // the same setting afterwards.
  int& Remembered(FilterTestKind kind) {
    return kind == FilterTestKind::kBlur ? app_->Settings().blurAmount
                                         : app_->Settings().sharpenAmount;
  }
  // setText alone only changes the text. CommitEntry then has it read, clamped and passed to the
  // dialog, as leaving the field would.
  static void Type(dantrel::ValueField& field, const char* text) {
    field.Edit().setText(QString::fromUtf8(text));
    field.Edit().CommitEntry();
  }
  // Past the preview's delay, then one beat of its timer.
  void PreviewNow(dantrel::PreviewDialog& dialog) {
    // 300 ms is past the 250 ms limit even for a change made just now. The timer's handler is
    // called directly, so no event loop and no real waiting is needed.
    now_ += 300;
    dialog.OnPreviewTimer();
  }

  // Milliseconds of the stepped clock. It moves only where a test or PreviewNow adds to it, so
  // time stands still between two statements.
  uint32_t now_ = 5000;
};

const FilterTestKind kFilterTestKinds[] = {FilterTestKind::kBlur, FilterTestKind::kSharpen};

const char* FilterTestName(FilterTestKind kind) {
  return kind == FilterTestKind::kBlur ? "blur" : "sharpen";
}

TEST_F(DantrelFilterDialogs, OpeningPreviewsTheFullFilterAfterTheDelayWithoutInput) {
  for (FilterTestKind kind : kFilterTestKinds) {
    SCOPED_TRACE(FilterTestName(kind));
    scene_->SetPicture(FilterTestPicture());
    const auto original = FilterTestPicture();
    const auto expected = FullFilter(kind, original.get(), nullptr);
    // If the filter left the test picture as it was, the comparisons below could not tell a
    // preview from no preview.
    ASSERT_FALSE(dantreltest::SamePixels(*expected, *original));
    auto dialog = OpenAmount(kind);
    EXPECT_EQ(dialog->Amount(), 100);
    EXPECT_TRUE(dialog->IsPreviewPending());
    EXPECT_TRUE(dialog->IsPreviewTimerRunning());
    // Not before more than 250 ms have passed.
    for (uint32_t step : {100u, 150u}) {
      // The steps add up to 100 and then 250 ms. At exactly 250 the preview must still wait, which
      // pins the comparison as strictly greater.
      now_ += step;
      dialog->OnPreviewTimer();
      EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
    }
    // 251 ms after opening, the first moment at which the preview may appear.
    now_ += 1;
    dialog->OnPreviewTimer();
    EXPECT_FALSE(dialog->IsPreviewPending());
    EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *expected));
    EXPECT_EQ(scene_->Picture()->Pixel(3, 2), kFilterTestKey);
    // Ends this dialog and takes its preview back before the other kind opens on the same scene.
    dialog->OnCancel();
  }
}

TEST_F(DantrelFilterDialogs, AChangeWaitsForTheDelayFromItsFirstMoment) {
  auto dialog = OpenAmount(FilterTestKind::kBlur);
  // Gets the opening preview out of the way, so that the pending state checked next comes from the
  // typed 40 alone.
  PreviewNow(*dialog);
  Type(dialog->AmountField(), "40");
  EXPECT_TRUE(dialog->IsPreviewPending());
  now_ += 200;
  Type(dialog->AmountField(), "60");  // the pending change keeps its time
  // 200 + 51 = 251 ms after the 40 was typed, but just 51 ms after the 60. Had the second entry
  // restarted the delay, the preview would still be pending here.
  now_ += 51;
  dialog->OnPreviewTimer();
  EXPECT_FALSE(dialog->IsPreviewPending());
  // The time counts from the first change but the value is the latest one: 60, not 40.
  EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *dialog->Mix(60)));
  dialog->OnCancel();
}

TEST_F(DantrelFilterDialogs, OkRecordsOneStepUnlessNothingChanged) {
  struct Case {
    FilterTestKind kind;
    const char* amount;
    bool step;
  };
  // An amount of 0 gives the original picture back, so OK has nothing to record. The two other
  // amounts alter pixels and must give one step.
  const Case cases[] = {{FilterTestKind::kBlur, "0", false},
                        {FilterTestKind::kSharpen, "0", false},
                        {FilterTestKind::kBlur, "55", true},
                        {FilterTestKind::kSharpen, "100", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << FilterTestName(c.kind) << " " << c.amount);
    // The loop shares one app, so steps of an earlier case would otherwise be counted in this one.
    app_->ClearHistory();
    scene_->SetPicture(FilterTestPicture());
    const auto original = FilterTestPicture();
    auto dialog = OpenAmount(c.kind);
    // Shows the preview of the opening amount first. In the cases with 0 that is the full filter,
    // so OK must bring the picture back from it, not merely leave it alone.
    PreviewNow(*dialog);
    // now_ does not move between this entry and OK, so no timer beat has previewed the typed
    // amount; OK has to apply it itself.
    Type(dialog->AmountField(), c.amount);
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->IsPreviewTimerRunning());
    EXPECT_EQ(app_->History().Count(), c.step ? 1 : 0);
    EXPECT_EQ(dantreltest::SamePixels(*scene_->Picture(), *original), !c.step);
    // A second OK does not record the change twice.
    dialog->OnOK();
    EXPECT_EQ(app_->History().Count(), c.step ? 1 : 0);
    if (c.step) {
      // Mix can still be asked after the dialog has ended. It serves as the reference for the
      // amount that OK left in the scene.
      EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *dialog->Mix(atoi(c.amount))));
      // One Undo must lead straight to the original, without a stop at the preview shown before
      // OK.
      app_->Undo();
      EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
    }
  }
}

TEST_F(DantrelFilterDialogs, OutsideTheSelectionPixelsKeepTheirValueAtEveryAmount) {
  Select();
  const auto mask = FilterTestMask();
  for (FilterTestKind kind : kFilterTestKinds) {
    SCOPED_TRACE(FilterTestName(kind));
    // Bright and dark values, where a blend's rounding shows first.
    auto picture = FilterTestPicture();
    // The three pixels set here lie in columns 5 and 6, outside the four selected columns. The
    // last one is transparent as well, so that colour is tested on both sides of the selection's
    // edge.
    picture->SetPixel(5, 1, 0x00FFFFFF);
    picture->SetPixel(6, 4, 0x00030509);
    picture->SetPixel(5, 4, kFilterTestKey);
    // The scene takes over the clone, and the local picture stays untouched as the reference for
    // the comparisons.
    scene_->SetPicture(picture->Clone());
    auto dialog = OpenAmount(kind);
    // Without this flag the test would also pass if Mix returned the source at all amounts.
    bool insideChanged = false;
    // All 101 amounts are tried, because a blend that rounds one weight badly can be off by one at
    // some amounts and exact at others. Mix is called directly, so no time has to pass.
    for (int amount = 0; amount <= 100; ++amount) {
      const auto mix = dialog->Mix(amount);
      ASSERT_NE(mix, nullptr);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
          // These pixels must be equal in all 32 bits. The others are free to change, and one
          // change at one amount is enough for the flag.
          if (mask->Pixel(x, y) == 0 || picture->Pixel(x, y) == kFilterTestKey) {
            ASSERT_EQ(mix->Pixel(x, y), picture->Pixel(x, y))
                << "amount " << amount << " at " << x << "," << y;
          } else if (mix->Pixel(x, y) != picture->Pixel(x, y)) {
            insideChanged = true;
          }
        }
    }
    EXPECT_TRUE(insideChanged);
    dialog->OnCancel();
  }
}

TEST_F(DantrelFilterDialogs, CancelAfterPreviewsRestoresExactlyAndKeepsTheAmount) {
  for (FilterTestKind kind : kFilterTestKinds) {
    SCOPED_TRACE(FilterTestName(kind));
    // Opaque alpha bytes, which every preview drops.
    auto original = FilterTestPicture();
    // The transparent pixel is skipped: with the alpha bits set it would become 0xFFFF00FF, which
    // no longer equals the key colour.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x)
        if (original->Pixel(x, y) != kFilterTestKey)
          original->SetPixel(x, y, original->Pixel(x, y) | 0xFF000000u);
    scene_->SetPicture(original->Clone());
    // Any value other than the default 100 will do; it shows that the dialog opens with the
    // setting and that Cancel does not write the last typed 35 into it.
    Remembered(kind) = 70;
    auto dialog = OpenAmount(kind);
    EXPECT_EQ(dialog->Amount(), 70);
    // Three previews in a row. Cancel must go back to the picture from before the first one, not
    // to the preview before the last.
    for (const char* amount : {"10", "90", "35"}) {
      Type(dialog->AmountField(), amount);
      PreviewNow(*dialog);
    }
    // Makes sure that a preview is in the scene, so that the restoring below has something to
    // undo.
    ASSERT_FALSE(dantreltest::SamePixels(*scene_->Picture(), *original));
    dialog->OnCancel();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
    EXPECT_EQ(Remembered(kind), 70);
    // Holds for the second kind too, since the history is not cleared in this loop and a cancelled
    // dialog adds nothing to it.
    EXPECT_EQ(app_->History().Count(), 0);
    // No preview comes after the dialog ended.
    Type(dialog->AmountField(), "80");
    PreviewNow(*dialog);
    EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
  }
}

TEST_F(DantrelFilterDialogs, EntriesAreClampedToTheAmountRange) {
  struct Case {
    const char* typed;
    int amount;
  };
  // Text without a leading number reads as 0, and what follows the number is ignored, so "7%"
  // gives 7. Clamping comes after reading: 150 becomes 100 and -5 becomes 0.
  const Case cases[] = {{"150", 100}, {"-5", 0}, {"abc", 0}, {"42", 42}, {"7%", 7}};
  auto dialog = OpenAmount(FilterTestKind::kBlur);
  for (const Case& c : cases) {
    Type(dialog->AmountField(), c.typed);
    // Edit, slider and amount are checked together, because committing also writes the clamped
    // number back into the edit, replacing what was typed.
    EXPECT_EQ(dialog->AmountField().Edit().text(), QString::number(c.amount)) << c.typed;
    EXPECT_EQ(dialog->AmountField().GetSlider().Value(), c.amount) << c.typed;
    EXPECT_EQ(dialog->Amount(), c.amount) << c.typed;
  }
  Type(dialog->AmountField(), "150");
  EXPECT_EQ(dialog->AmountField().GetSlider().Value(),
            dialog->AmountField().GetSlider().Maximum());
  dialog->OnCancel();
}

TEST_F(DantrelFilterDialogs, BlurAndSharpenRememberApartUntilNewOrOpen) {
  EXPECT_EQ(app_->Settings().blurAmount, 100);
  EXPECT_EQ(app_->Settings().sharpenAmount, 100);
  auto blur = OpenAmount(FilterTestKind::kBlur);
  Type(blur->AmountField(), "30");
  blur->OnOK();
  auto sharpen = OpenAmount(FilterTestKind::kSharpen);
  // Blur has just stored 30; sharpen still opens at its own 100.
  EXPECT_EQ(sharpen->Amount(), 100);
  Type(sharpen->AmountField(), "60");
  sharpen->OnOK();
  EXPECT_EQ(app_->Settings().blurAmount, 30);
  EXPECT_EQ(app_->Settings().sharpenAmount, 60);
  // The dialog is a temporary that goes away at the end of the statement, with neither OK nor
  // Cancel, so reading the amount does not store one.
  EXPECT_EQ(OpenAmount(FilterTestKind::kBlur)->Amount(), 30);
  EXPECT_EQ(OpenAmount(FilterTestKind::kSharpen)->Amount(), 60);

  // A new document puts both remembered amounts back to 100.
  ASSERT_TRUE(scene_->NewDocument());
  EXPECT_EQ(OpenAmount(FilterTestKind::kBlur)->Amount(), 100);
  EXPECT_EQ(OpenAmount(FilterTestKind::kSharpen)->Amount(), 100);
}

TEST_F(DantrelFilterDialogs, HelpOpensTheDialogsTopic) {
  auto blur = OpenAmount(FilterTestKind::kBlur);
  auto sharpen = OpenAmount(FilterTestKind::kSharpen);
  auto brightness = OpenBrightness();
  blur->OnControlCommand(GlassDialog::kIdHelp);
  sharpen->OnControlCommand(GlassDialog::kIdHelp);
  brightness->OnControlCommand(GlassDialog::kIdHelp);
  // The topics arrive in the order of the three commands above: blur 1230, sharpen 1231,
  // brightness 1232.
  EXPECT_EQ(ui_.helpTopics, (std::vector<int>{1230, 1231, 1232}));
}

// ---- Color and Brightness ------------------------------------------------------------

TEST_F(DantrelFilterDialogs, BrightnessStartsAtZeroPreviewsUnchangedAndOkAddsNoStep) {
  const auto original = FilterTestPicture();
  auto dialog = OpenBrightness();
  // The index is cast to Value, so the enumerators have to run from 0 to kValueCount - 1 without a
  // gap.
  for (int i = 0; i < BrightnessDlg::kValueCount; ++i) {
    EXPECT_EQ(dialog->ValueOf(BrightnessDlg::Value(i)), 0);
    EXPECT_EQ(dialog->Field(BrightnessDlg::Value(i)).Edit().text(), "0");
  }
  EXPECT_TRUE(dialog->IsPreviewPending());
  // The result picture does not exist before the first preview has been worked out; code that
  // reads it earlier must expect null.
  EXPECT_EQ(dialog->Result(), nullptr);
  PreviewNow(*dialog);
  ASSERT_NE(dialog->Result(), nullptr);
  // With all values at 0 the colour transform has to be an exact identity. A rounding error of one
  // would make OK record a step below.
  EXPECT_TRUE(dantreltest::SamePixels(*dialog->Result(), *original));
  EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
  // Loading again with nothing changed schedules nothing.
  dialog->UpdateData(true);
  EXPECT_FALSE(dialog->IsPreviewPending());
  dialog->OnOK();
  EXPECT_EQ(app_->History().Count(), 0);
  EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
}

// The colours of a picture after the dialog's values, within the selection.
std::unique_ptr<Image> FilterTestAdjusted(const Image& picture, const Image* mask, int brightness,
                                          int contrast, int saturation, int tint) {
  // Goes from the four values to a matrix and then to pixels without any dialog, so it can check
  // the dialog's own result.
  return dantrel::ApplyColorMatrix(
      &picture, mask, dantrel::BrightnessMatrix(brightness, contrast, saturation, tint));
}

// The shifts are 16 for red, 8 for green and 0 for blue.
int FilterTestChannel(uint32_t pixel, int shift) { return int(pixel >> shift) & 0xFF; }

TEST_F(DantrelFilterDialogs, BrightnessLandmarks) {
  // Holds the three pure colours, white, black and the transparent pixel, plus two mixed colours.
  // 0x00827882 is close to grey, so a strong saturation does not push it to the limits as it does
  // the pure ones.
  auto picture = dantreltest::PictureOf({{0x00FF0000, 0x0000FF00, 0x000000FF, 0x00827882},
                                         {0x00FFFFFF, 0x00000000, kFilterTestKey, 0x00A03C14}});
  // Contrast -100 makes every visible pixel mid-grey.
  auto grey = FilterTestAdjusted(*picture, nullptr, 0, -100, 0, 0);
  // Saturation -100: grey by the weights 0.3, 0.59 and 0.11.
  auto flat = FilterTestAdjusted(*picture, nullptr, 0, 0, -100, 0);
  // Saturation 100: the difference from grey five times over.
  auto strong = FilterTestAdjusted(*picture, nullptr, 0, 0, 100, 0);
  auto tintUp = FilterTestAdjusted(*picture, nullptr, 0, 0, 0, 100);
  auto tintDown = FilterTestAdjusted(*picture, nullptr, 0, 0, 0, -100);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const uint32_t p = picture->Pixel(x, y);
      if (p == kFilterTestKey) {
        // A transparent pixel is no colour to be adjusted and must come through unchanged; the
        // grey and saturation formulas below do not hold for it.
        for (const Image* out : {grey.get(), flat.get(), strong.get(), tintUp.get()})
          EXPECT_EQ(out->Pixel(x, y), kFilterTestKey);
        continue;
      }
      EXPECT_EQ(grey->Pixel(x, y) & 0xFFFFFF, 0x7F7F7Fu);
      const float r = FilterTestChannel(p, 16), g = FilterTestChannel(p, 8),
                  b = FilterTestChannel(p, 0);
      // For 0x00827882, with channels 130, 120 and 130, this is 39 + 70.8 + 14.3 = 124.1.
      const float lum = 0.3f * r + 0.59f * g + 0.11f * b;
      const uint32_t f = flat->Pixel(x, y);
      for (int shift : {16, 8, 0}) EXPECT_NEAR(FilterTestChannel(f, shift), lum, 1.0);
      const float rgb[3] = {r, g, b};
      for (int i = 0; i < 3; ++i) {
        // With lum 124.1, red 130 becomes 124.1 + 5 x 5.9 = 153.6 and green 120 becomes 103.6.
        // Pure red gives 969 in red and -306 in the others, so the clamp leaves it at 255, 0, 0.
        const float want = std::clamp(lum + 5.0f * (rgb[i] - lum), 0.0f, 255.0f);
        EXPECT_NEAR(FilterTestChannel(strong->Pixel(x, y), 16 - 8 * i), want, 1.0) << i;
        // Tint 100 and -100 are half turns in opposite directions and so meet at the same colour.
        // The tolerance of 1 covers rounding on the two ways there.
        EXPECT_NEAR(FilterTestChannel(tintUp->Pixel(x, y), 16 - 8 * i),
                    FilterTestChannel(tintDown->Pixel(x, y), 16 - 8 * i), 1.0)
            << i;
      }
    }
  // A half turn moves pure red away from red.
  EXPECT_NE(tintUp->Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(DantrelFilterDialogs, BrightnessChangesOnlyTheSelectionAndCancelRestores) {
  Select();
  const auto original = FilterTestPicture();
  const auto mask = FilterTestMask();
  auto dialog = OpenBrightness();
  Type(dialog->Field(BrightnessDlg::kContrast), "-100");
  Type(dialog->Field(BrightnessDlg::kBrightness), "250");
  // The entry of 250 is clamped to 100, so the expected grey below belongs to brightness 100.
  EXPECT_EQ(dialog->ValueOf(BrightnessDlg::kBrightness), 100);
  PreviewNow(*dialog);
  const Image& shown = *scene_->Picture();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) {
      const uint32_t before = original->Pixel(x, y);
      // Contrast -100 takes a channel to 127.5 and brightness 100 adds 89.25. The sum is 216.75,
      // and the expected 0xD8 is 216. Source colours no longer matter, so one value fits all
      // changed pixels.
      if (mask->Pixel(x, y) == 0 || before == kFilterTestKey)
        EXPECT_EQ(shown.Pixel(x, y), before) << x << "," << y;
      else  // mid-grey raised by 0.35 x 255
        EXPECT_EQ(shown.Pixel(x, y) & 0xFFFFFF, 0xD8D8D8u) << x << "," << y;
    }
  dialog->OnCancel();
  EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
  EXPECT_EQ(app_->History().Count(), 0);
}

TEST_F(DantrelFilterDialogs, BrightnessOkRecordsTheFinalValuesAsOneStep) {
  const auto original = FilterTestPicture();
  auto dialog = OpenBrightness();
  // Leaves a finished preview of the zero values behind. If OK took that picture instead of
  // working out the new values, the result would equal the original.
  PreviewNow(*dialog);
  // Typed and committed by OK before any preview of it.
  dialog->Field(BrightnessDlg::kSaturation).Edit().setText(QStringLiteral("-100"));
  dialog->Field(BrightnessDlg::kSaturation).Edit().CommitEntry();
  dialog->OnOK();
  // Expected from the original picture, since the final values must apply to it and not on top of
  // the preview.
  const auto expected = FilterTestAdjusted(*original, nullptr, 0, 0, -100, 0);
  EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *expected));
  EXPECT_EQ(app_->History().Count(), 1);
  app_->Undo();
  EXPECT_TRUE(dantreltest::SamePixels(*scene_->Picture(), *original));
}

// ---- The main window's entry ---------------------------------------------------------

TEST_F(DantrelFilterDialogs, RunFilterDialogTakesOnlyItsCommandsAndRecordsOk) {
  // A command that is not one of its own is refused without opening a dialog. No timer is queued
  // here, so a modal dialog would have nobody to end it.
  EXPECT_FALSE(dantrel::RunFilterDialog(1042, nullptr));
  const auto original = FilterTestPicture();
  struct Case {
    int command;
    bool ok;
    int steps;
  };
  // The steps are running totals, as the history is not cleared between cases: Cancel leaves 0,
  // the two next OKs make 1 and 2, and accepting the 1017 dialog as it opened adds none.
  const Case cases[] = {{1030, false, 0}, {1030, true, 1}, {1029, true, 2}, {1017, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Queued before the call, because RunFilterDialog does not return until its modal dialog ends;
    // the lambda runs inside that dialog's event loop. The reference to c is still valid then,
    // since the loop body is waiting.
    QTimer::singleShot(0, [&c] {
      auto* dialog = dynamic_cast<dantrel::PreviewDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (c.ok)
        dialog->OnOK();
      else
        dialog->OnCancel();
    });
    // True means that the command was taken. It is expected after Cancel as well, so it says
    // nothing about the picture having changed.
    EXPECT_TRUE(dantrel::RunFilterDialog(c.command, nullptr));
    EXPECT_EQ(app_->History().Count(), c.steps);
  }
  EXPECT_FALSE(dantreltest::SamePixels(*scene_->Picture(), *original));
}

// ---- In the main window ---------------------------------------------------------------

// The program with its window, the dialogs reached through the window's
// command and the help through the window's help.
class DantrelFilterDialogsInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kOff);
    profile_ = dantreltest::FreshProfile();
    dantrel::App::SetFatalHandler([](const QString&) {});
    dantrel::AppWinParts parts;
    // Records the view and topic pairs instead of opening any help, so a test can compare the
    // calls.
    parts.help = [this](int view, int topic) { helpCalls_.push_back({view, topic}); };
    // Answers a message box at once with the default for its type; a real box would block the
    // test.
    parts.message = [](const QString&, unsigned type) { return platform::DefaultAnswer(type); };
    parts.commandDialog = [](int command, dantrel::AppWin* owner) {
      dantrel::RunFilterDialog(command, owner);
    };
    // The callbacks are moved into the program, so they have to be filled in before this line. The
    // profile is passed as a plain pointer and stays owned by the fixture.
    program_ = std::make_unique<dantrel::EditorProgram>(profile_.get(), std::move(parts));
    ASSERT_TRUE(program_->InitInstance(QStringList{QStringLiteral("dantrel")}));
  }
  void TearDown() override {
    // The program goes first: it holds the pointer to profile_ and a callback that writes to
    // helpCalls_, so both must still exist while it shuts down.
    program_.reset();
    dantrel::App::SetFatalHandler({});
    // The registry is a single instance that outlives the program, so it is emptied here for the
    // next one.
    dantrel::CreatorRegistry::Instance().Clear();
    GlassDialog::SetFadeSwitch(GlassDialog::FadeSwitch::kFollowDesktop);
  }

  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<dantrel::EditorProgram> program_;
  std::vector<std::pair<int, int>> helpCalls_;
};

TEST_F(DantrelFilterDialogsInWindow, HelpGoesToTheWindowsHelpAndOkBecomesItsUndoStep) {
  dantrel::App& app = program_->TheApp();
  app.CurrentScene()->SetPicture(FilterTestPicture());
  const auto original = FilterTestPicture();
  // Has to be queued before ShowSharpenDialog, which blocks until the dialog ends.
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<dantrel::PreviewDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Help comes first, while the dialog is still open. OK then goes through its command id, the
    // same way as Help, rather than by a direct call of OnOK.
    dialog->OnControlCommand(GlassDialog::kIdHelp);
    dialog->OnControlCommand(GlassDialog::kIdOk);
  });
  program_->Window()->ShowSharpenDialog();
  // Exactly one call is expected, with the same topic number that the headless test gets from the
  // sharpen dialog.
  const std::vector<std::pair<int, int>> help = {{dantrel::AppWin::kHelpTopicView, 1231}};
  EXPECT_EQ(helpCalls_, help);
  EXPECT_EQ(app.History().Count(), 1);
  EXPECT_TRUE(app.GetUndoName().contains(QStringLiteral("Sharpen")))
      << app.GetUndoName().toStdString();
  EXPECT_FALSE(dantreltest::SamePixels(*app.CurrentScene()->Picture(), *original));
  app.Undo();
  EXPECT_TRUE(dantreltest::SamePixels(*app.CurrentScene()->Picture(), *original));
}

}  // namespace
