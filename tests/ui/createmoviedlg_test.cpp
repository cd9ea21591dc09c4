// The movie dialog: the stored size and bit rate found in the lists or shown
// on the custom rows, custom values kept within their limits (odd widths
// made even), the frame rate clamped, the controls that follow the file
// type, the camera found by its stored name, the shadow list of the
// software device, the steps before the dialog shows (no camera, no file),
// everything stored with OK and nothing with Cancel.

#include "app/createmoviedlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <deque>

#include "app/moviecodecs.h"
#include "core/classes.h"
#include "core/scene.h"
#include "sceneviewfixture.h"
#include "ui/combobox.h"
#include "settingsdlgfixture.h"

namespace {

// The cameras a dialog under test will find. The fixture installs ListTestCameras as the settings'
// camera lister by its address, and a plain function has no fixture to reach into, so the list has
// to be a global. A test changes the choice by editing it before it builds the dialog.
std::vector<WalkCameraEntry> gCameras;
std::vector<WalkCameraEntry> ListTestCameras() { return gCameras; }

// The dialog with the user's answers scripted.
class ScriptedMovieDlg : public CreateMovieDlg {
 public:
  using CreateMovieDlg::CreateMovieDlg;

  std::deque<QString> files;  // each prompt takes the next; none left: cancel
  // While one of these flags is false, its prompt answers as if the user had cancelled and leaves
  // the caller's value unwritten.
  bool resolutionOk = true;
  // Custom values are handed over exactly as set here, with no limits applied, so any clamping or
  // rounding a test sees was done by the dialog.
  int customWidth = 0, customHeight = 0;
  bool bitRateOk = true;
  int customBitRate = 0;
  bool frameRateOk = true;
  float customFrameRate = 0.0f;
  bool createCamera = false;
  int cameraQuestions = 0;
  int resolutionQuestions = 0;
  int compressionQuestions = 0;

 protected:
  bool AskMovieFile(QString& path) override {
    if (files.empty()) return false;
    path = files.front();
    files.pop_front();
    return true;
  }
  bool AskCustomResolution(int& width, int& height) override {
    // Counted before the cancel check, so a prompt that is opened and then cancelled still counts
    // as asked.
    ++resolutionQuestions;
    if (!resolutionOk) return false;
    width = customWidth;
    height = customHeight;
    return true;
  }
  bool AskCustomBitRate(int& rate) override {
    if (!bitRateOk) return false;
    rate = customBitRate;
    return true;
  }
  bool AskFrameRate(float& rate) override {
    if (!frameRateOk) return false;
    rate = customFrameRate;
    return true;
  }
  // Declines each time and leaves the options as they were; tests only count the calls. What the
  // compression dialog returns with OK is checked by the last test, on the dialog itself.
  bool AskCompression(MovieOptions& options) override {
    ++compressionQuestions;
    return false;
  }
  bool AskCreateCamera() override {
    ++cameraQuestions;
    return createCamera;
  }
};

// Sets up two cameras, "Front Walk" at index 0 and "Back Walk" at index 1; the camera tests rely
// on that order. A test that needs a scene without cameras clears the list itself.
class CreateMovieDlgTest : public SceneViewFixture<SettingsDialogTest> {
 protected:
  CreateMovieDlgTest() {
    // The creator is registered before AddCameras runs, because the table is asked there to create
    // controls of the camera class.
    registry.Register(&cameraCreator);
    previousLister_ = LivewalkSettings::SetCameraLister(&ListTestCameras);
    gCameras.clear();
    AddCameras({"Front Walk", "Back Walk"});
  }
  // Runs before the base fixtures are torn down, so the global list lets go of its references
  // first. The earlier lister is put back because it is static state that would otherwise carry
  // over into later tests.
  ~CreateMovieDlgTest() override {
    gCameras.clear();
    LivewalkSettings::SetCameraLister(previousLister_);
  }

  // Appends to the list. The name is stored only in the entry, not set on the control, and the
  // entry holds a reference to the control rather than a pointer.
  void AddCameras(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      Control* camera = table.CreateControl(kClassLivewalkCamera);
      gCameras.push_back({QString::fromLatin1(name), camera->GetRef()});
    }
  }

  static QString Compression(const CreateMovieDlg& dialog) {
    return dialog.GetItemText(CreateMovieDlg::kCompressionId);
  }
  // The cast is unchecked: pass only combos that really are ComboBox objects, such as the dialog's
  // resolution and bit rate lists.
  static QString CustomText(QComboBox* combo) { return static_cast<ComboBox*>(combo)->GetCustomText(); }

  // A member rather than a local of the constructor, since the registry is given its address and
  // the creator must still exist after the constructor returns.
  ClassIdCreator<AnyObj> cameraCreator{kClassLivewalkCamera};

 private:
  LivewalkSettings::CameraLister previousLister_ = nullptr;
};

TEST_F(CreateMovieDlgTest, TheStoredSizeIsATableRowOrTheCustomRow) {
  struct Case {
    QSize stored;
    int row;
    const char* custom;
  };
  // Row 7 is the custom row, which follows the table rows. 480 x 640 has the same two numbers as
  // row 1 the other way round, so it must land on the custom row.
  const Case cases[] = {
      {{640, 480}, 1, ""},
      {{1920, 1080}, 6, ""},
      {{1000, 700}, 7, "1000 x 700"},
      {{480, 640}, 7, "480 x 640"},  // both sides must match a row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.custom);
    settings.movieRes = c.stored;
    ScriptedMovieDlg dialog(nullptr, false);
    EXPECT_EQ(dialog.GetResolutionCombo()->currentIndex(), c.row);
    EXPECT_EQ(CustomText(dialog.GetResolutionCombo()), QString::fromLatin1(c.custom));
    EXPECT_EQ(dialog.GetResolutionCombo()->count(), CreateMovieDlg::kResolutionCount + 1);
  }

  // Choosing a table row clears the custom text.
  settings.movieRes = QSize(1000, 700);
  ScriptedMovieDlg dialog(nullptr, false);
  dialog.OnResolutionChange(1);
  EXPECT_TRUE(CustomText(dialog.GetResolutionCombo()).isEmpty());
  EXPECT_EQ(QSize(dialog.GetWidth(), dialog.GetHeight()), QSize(640, 480));
}

TEST_F(CreateMovieDlgTest, ACustomSizeIsKeptWithinTheLimitsWithAnEvenWidth) {
  struct Case {
    int width, height;
    QSize stored;
  };
  // The width is rounded up to even after it is brought within the limits, and the height may stay
  // odd: 801 becomes 802, while 1999 x 1999 becomes 2000 x 1999. For 5001 x 10 both sides are
  // clamped, to 2000 and 32.
  const Case cases[] = {
      {801, 600, {802, 600}},
      {1000, 700, {1000, 700}},
      {1999, 1999, {2000, 1999}},
      {5001, 10, {2000, 32}},  // beyond what the size dialog allows
      {33, 33, {34, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Reset for each case, because accept() at the end of the previous one stored its size and the
    // next dialog would start from that.
    settings.movieRes = QSize(640, 480);
    ScriptedMovieDlg dialog(nullptr, false);
    dialog.customWidth = c.width;
    dialog.customHeight = c.height;
    dialog.OnResolutionChange(CreateMovieDlg::kResolutionCount);
    EXPECT_EQ(QSize(dialog.GetWidth(), dialog.GetHeight()), c.stored);
    dialog.accept();
    EXPECT_EQ(settings.movieRes, c.stored);
  }

  // A custom size that is a table row shows that row.
  ScriptedMovieDlg dialog(nullptr, false);
  // The dialog opens on the custom row here, since the last case left 34 x 33 in the settings.
  // Entering 1280 x 720 must therefore both move the selection to row 5 and clear the custom text.
  dialog.customWidth = 1280;
  dialog.customHeight = 720;
  dialog.OnResolutionChange(CreateMovieDlg::kResolutionCount);
  EXPECT_EQ(dialog.GetResolutionCombo()->currentIndex(), 5);
  EXPECT_TRUE(CustomText(dialog.GetResolutionCombo()).isEmpty());

  // Cancelling the size dialog keeps the size, shown again.
  settings.movieRes = QSize(1000, 700);
  ScriptedMovieDlg cancelled(nullptr, false);
  cancelled.resolutionOk = false;
  cancelled.OnResolutionChange(CreateMovieDlg::kResolutionCount);
  EXPECT_EQ(cancelled.resolutionQuestions, 1);
  EXPECT_EQ(QSize(cancelled.GetWidth(), cancelled.GetHeight()), QSize(1000, 700));
  EXPECT_EQ(CustomText(cancelled.GetResolutionCombo()), QStringLiteral("1000 x 700"));
}

TEST_F(CreateMovieDlgTest, BitRatesShowInKilobitsOrMegabits) {
  struct Case {
    int stored;
    int row;
    const char* custom;
  };
  // The unit changes at 1000: 999 is still shown in Kbps, while 1500 is divided by 1000 and shown
  // with two decimals. 12345 gives 12.345, shown as 12.35. Rates that are in the table, such as
  // 1000 and 20000, select their row and leave the custom text empty.
  const Case cases[] = {
      {1500, 10, "1.50 Mbps"}, {900, 10, "900 Kbps"},    {999, 10, "999 Kbps"},
      {1000, 4, ""},           {20000, 9, ""},           {128, 0, ""},
      {12345, 10, "12.35 Mbps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    settings.movieBitrate = c.stored;
    ScriptedMovieDlg dialog(nullptr, false);
    EXPECT_EQ(dialog.GetBitRateCombo()->currentIndex(), c.row);
    EXPECT_EQ(CustomText(dialog.GetBitRateCombo()), QString::fromLatin1(c.custom));
  }
  EXPECT_EQ(CreateMovieDlg::BitRateText(1500), QStringLiteral("1.50 Mbps"));

  settings.movieBitrate = 2000;
  ScriptedMovieDlg dialog(nullptr, false);
  EXPECT_EQ(dialog.GetBitRateCombo()->currentText(), QStringLiteral("2 Mbps"));
  dialog.customBitRate = 1500;
  dialog.OnBitRateChange(CreateMovieDlg::kBitRateCount);
  EXPECT_EQ(dialog.GetBitRate(), 1500);
  EXPECT_EQ(CustomText(dialog.GetBitRateCombo()), QStringLiteral("1.50 Mbps"));
  dialog.OnBitRateChange(0);
  EXPECT_EQ(dialog.GetBitRate(), 128);
  EXPECT_TRUE(CustomText(dialog.GetBitRateCombo()).isEmpty());
  // The limit is applied when the rate is entered, not only when it is stored: GetBitRate()
  // already returns the maximum before accept().
  dialog.customBitRate = 90000;  // beyond the limit
  dialog.OnBitRateChange(CreateMovieDlg::kBitRateCount);
  EXPECT_EQ(dialog.GetBitRate(), CreateMovieDlg::kMaximumBitRate);
  dialog.accept();
  EXPECT_EQ(settings.movieBitrate, CreateMovieDlg::kMaximumBitRate);
}

TEST(WmvSettings, TheFrameRateIsKeptWithin10And72) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Text that is no number, or empty, gives the lower limit. Numbers are clamped, rounded to two
  // decimals and stripped of trailing zeros: 23.976 becomes 23.98, 29.970 becomes 29.97 and 25.00
  // becomes 25. Exponents are read too, so 1e9 is a large number that clamps to 72.
  const Case cases[] = {
      {"5", "10"},       {"100", "72"},   {"29.970", "29.97"}, {"25.00", "25"},
      {"10", "10"},      {"72", "72"},    {"abc", "10"},       {"", "10"},
      {"-30", "10"},     {"23.976", "23.98"}, {"1e9", "72"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(WmvSettings::NormaliseFps(QString::fromLatin1(c.typed)), QString::fromLatin1(c.shown));
  }

  WmvSettings dialog(nullptr, 25.0f);
  EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("25"));
  dialog.GetEdit()->setText(QStringLiteral("5"));
  // setText() does not emit editingFinished, so the signal is sent by hand to imitate leaving the
  // field.
  emit dialog.GetEdit()->editingFinished();
  EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("10"));
  // OK while the field still holds what was typed.
  dialog.GetEdit()->setText(QStringLiteral("100"));
  // No editingFinished is sent this time, so accept() has to normalise the text by itself: 100
  // must come out as 72.
  dialog.accept();
  EXPECT_FLOAT_EQ(dialog.GetFps(), 72.0f);
}

TEST_F(CreateMovieDlgTest, TheControlsFollowTheFileType) {
  ScriptedMovieDlg dialog(nullptr, false);
  // Prepare takes the first name and the two OnBrowse calls below take the others; the last
  // OnBrowse finds the queue empty, which counts as a cancel. The mixed case checks that the
  // extension is matched without regard to case.
  dialog.files = {QStringLiteral("/tmp/walk.wmv"), QStringLiteral("/tmp/walk.AVI"),
                  QStringLiteral("/tmp/walk.WMV")};
  ASSERT_TRUE(dialog.Prepare());
  EXPECT_EQ(dialog.GetFileName(), QStringLiteral("/tmp/walk.wmv"));
  EXPECT_EQ(dialog.GetItemText(CreateMovieDlg::kFileNameId), QStringLiteral("/tmp/walk.wmv"));
  EXPECT_EQ(Compression(dialog), QStringLiteral("Windows Media Video (WMV)"));
  EXPECT_TRUE(dialog.GetBitRateCombo()->isEnabled());
  EXPECT_TRUE(dialog.GetItem(CreateMovieDlg::kBitRateLabelId)->isEnabled());

  dialog.OnBrowse();
  EXPECT_EQ(dialog.GetFileName(), QStringLiteral("/tmp/walk.AVI"));
  EXPECT_FALSE(dialog.GetBitRateCombo()->isEnabled());
  EXPECT_FALSE(dialog.GetItem(CreateMovieDlg::kBitRateLabelId)->isEnabled());
  // The compressor's own description, or (none offered) not the WMV text.
  const uint32_t handler = dialog.GetOptions().handler;
  if (handler != 0 && CanOpenVideoCompressor(handler)) {
    EXPECT_EQ(Compression(dialog), DescribeVideoCompressor(handler));
  } else {
    EXPECT_NE(Compression(dialog), QStringLiteral("Windows Media Video (WMV)"));
  }

  // Setup asks for the compressor of AVI files and the frame rate of WMV.
  dialog.OnSetup();
  EXPECT_EQ(dialog.compressionQuestions, 1);
  dialog.OnBrowse();
  dialog.customFrameRate = 24.0f;
  dialog.OnSetup();
  EXPECT_EQ(dialog.compressionQuestions, 1);
  EXPECT_FLOAT_EQ(dialog.GetFrameRate(), 24.0f);
  EXPECT_TRUE(dialog.GetBitRateCombo()->isEnabled());

  // A cancelled prompt keeps the file.
  dialog.OnBrowse();
  EXPECT_EQ(dialog.GetFileName(), QStringLiteral("/tmp/walk.WMV"));
}

TEST_F(CreateMovieDlgTest, TheCodecSelectionTakesTheStoredOneOrTheFirstOffered) {
  const std::vector<MovieCodecInfo> offered = ListVideoCompressors();
  std::vector<uint32_t> usable;
  for (const MovieCodecInfo& codec : offered)
    if (CanOpenVideoCompressor(codec.fourcc)) usable.push_back(codec.fourcc);

  ScriptedMovieDlg dialog(nullptr, false);
  EXPECT_EQ(dialog.GetOptions().type, MakeFourCC('v', 'i', 'd', 's'));
  EXPECT_EQ(dialog.GetOptions().flags, kMovieOptionsValid);
  EXPECT_EQ(dialog.GetOptions().quality, 10000);
  // A code that is not among the usable ones falls back to the first compressor that can be
  // opened, or to handler 0 when there is none.
  dialog.SelectCodec(MakeFourCC('z', 'z', 'z', 'z'));
  if (usable.empty()) {
    // Nothing to choose: no compressor, the label as it was.
    EXPECT_EQ(dialog.GetOptions().handler, 0u);
  } else {
    EXPECT_EQ(dialog.GetOptions().handler, usable.front());
    dialog.SelectCodec(usable.back());
    EXPECT_EQ(dialog.GetOptions().handler, usable.back());
    EXPECT_EQ(Compression(dialog), DescribeVideoCompressor(usable.back()));
  }
}

TEST_F(CreateMovieDlgTest, TheCameraIsFoundByItsStoredName) {
  struct Case {
    const char* stored;
    int index;
  };
  // Names match without regard to case. A name that is not in the list, or an empty one, selects
  // the first camera instead of leaving none selected.
  const Case cases[] = {{"Back Walk", 1}, {"back walk", 1}, {"Gone Walk", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    settings.lwCameraName = QString::fromLatin1(c.stored);
    ScriptedMovieDlg dialog(nullptr, false);
    EXPECT_EQ(dialog.GetCameraIndex(), c.index);
    EXPECT_EQ(dialog.GetCameraCombo()->currentIndex(), c.index);
    EXPECT_EQ(dialog.GetCamera(), gCameras[c.index].camera.GetObject<Object>());
  }

  // The camera chosen in the list is stored by name.
  settings.lwCameraName = QStringLiteral("Back Walk");
  ScriptedMovieDlg dialog(nullptr, false);
  dialog.GetCameraCombo()->setCurrentIndex(0);
  dialog.accept();
  EXPECT_EQ(dialog.GetCameraIndex(), 0);
  EXPECT_EQ(settings.lwCameraName, QStringLiteral("Front Walk"));
}

TEST_F(CreateMovieDlgTest, TheSoftwareDeviceOffersNoShadows) {
  settings.shadowQuality = 3;
  {
    ScriptedMovieDlg dialog(nullptr, false);
    QComboBox* combo = dialog.GetShadowCombo();
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), Text(7011));
    EXPECT_EQ(combo->currentText(), Text(7008));
    EXPECT_TRUE(combo->isEnabled());
    // With shadows on offer, the row number is the stored quality: 3 opened on the last of the
    // four rows, and row 1 is stored as 1.
    combo->setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(settings.shadowQuality, 1);
  }
  settings.shadowQuality = 3;
  // The second argument stands for the software device. Its one disabled row is still stored with
  // OK, so the earlier quality of 3 is overwritten with 0.
  ScriptedMovieDlg dialog(nullptr, true);
  QComboBox* combo = dialog.GetShadowCombo();
  ASSERT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->currentText(), Text(7012));
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_FALSE(dialog.GetItem(CreateMovieDlg::kShadowLabelId)->isEnabled());
  dialog.accept();
  EXPECT_EQ(settings.shadowQuality, 0);
}

TEST_F(CreateMovieDlgTest, WithoutACameraOrAFileTheDialogNeverOpens) {
  {
    ScriptedMovieDlg dialog(nullptr, false);  // no file chosen
    EXPECT_FALSE(dialog.Prepare());
    EXPECT_EQ(dialog.cameraQuestions, 0);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
  }
  gCameras.clear();
  // Either answer ends in Rejected: agreeing to create a camera does not open the dialog either.
  // The camera check comes before the file prompt, which is why the queued name is still there
  // afterwards.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    ScriptedMovieDlg dialog(nullptr, false);
    dialog.createCamera = yes;
    dialog.files = {QStringLiteral("/tmp/walk.wmv")};
    EXPECT_EQ(dialog.GetCameraIndex(), -1);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.cameraQuestions, 1);
    // The file was never asked for.
    EXPECT_EQ(dialog.files.size(), 1u);
    EXPECT_EQ(dialog.GetCamera(), nullptr);
  }
}

TEST_F(CreateMovieDlgTest, TheNoCameraQuestionIsAskedAsAWarning) {
  gCameras.clear();
  std::vector<platform::MessageBoxRequest> asked;
  auto previous = platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
    asked.push_back(r);
    return platform::kIdNo;
  });
  // The plain dialog is used because ScriptedMovieDlg overrides the camera question and no message
  // box would be requested.
  CreateMovieDlg dialog(nullptr, false);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  // Restored before the test ends, since the handler refers to the local vector.
  platform::SetMessageBoxHandler(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, Text(CreateMovieDlg::kNoCameraQuestion));
  EXPECT_EQ(asked[0].type & platform::kMbButtonMask, unsigned(platform::kMbYesNo));
  EXPECT_EQ(asked[0].type & platform::kMbIconMask, unsigned(platform::kMbIconWarning));
}

TEST_F(CreateMovieDlgTest, OkStoresEveryChoiceAndCancelNone) {
  settings.movieRes = QSize(640, 480);
  settings.movieBitrate = 2000;
  settings.movieRenderQuality = 2;
  settings.shadowQuality = 2;
  settings.movieFps = 30.0f;
  settings.lwCameraName = QStringLiteral("Front Walk");
  const uint32_t storedCodec = settings.movieCodec;

  // Makes the same changes for both runs, each to a value different from the stored one, so a
  // setting that is wrongly kept or wrongly written shows up. Prepare comes before OnSetup because
  // the file type decides what Setup asks for: with a .wmv file it is the frame rate.
  auto change = [](ScriptedMovieDlg& dialog) {
    dialog.files = {QStringLiteral("/tmp/walk.wmv")};
    EXPECT_TRUE(dialog.Prepare());
    dialog.OnResolutionChange(4);  // 800 x 600
    dialog.OnBitRateChange(2);     // 512 Kbps
    dialog.customFrameRate = 15.0f;
    dialog.OnSetup();
    dialog.GetRenderQualityCombo()->setCurrentIndex(0);
    dialog.GetShadowCombo()->setCurrentIndex(3);
    dialog.GetCameraCombo()->setCurrentIndex(1);
  };
  {
    ScriptedMovieDlg dialog(nullptr, false);
    change(dialog);
    dialog.reject();
  }
  EXPECT_EQ(settings.movieRes, QSize(640, 480));
  EXPECT_EQ(settings.movieBitrate, 2000);
  EXPECT_EQ(settings.movieRenderQuality, 2);
  EXPECT_EQ(settings.shadowQuality, 2);
  EXPECT_FLOAT_EQ(settings.movieFps, 30.0f);
  EXPECT_EQ(settings.lwCameraName, QStringLiteral("Front Walk"));
  EXPECT_EQ(settings.movieCodec, storedCodec);

  ScriptedMovieDlg dialog(nullptr, false);
  change(dialog);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings.movieRes, QSize(800, 600));
  EXPECT_EQ(settings.movieBitrate, 512);
  EXPECT_EQ(settings.movieRenderQuality, 0);
  EXPECT_EQ(settings.shadowQuality, 3);
  EXPECT_FLOAT_EQ(settings.movieFps, 15.0f);
  EXPECT_EQ(settings.lwCameraName, QStringLiteral("Back Walk"));
  // The compressor is stored with OK even though the chosen file is a WMV.
  EXPECT_EQ(settings.movieCodec, dialog.GetOptions().handler);
}

}  // namespace

namespace {

TEST(VideoCompressionDlg, OkWritesTheChosenCompressorQualityAndKeyFrames) {
  std::vector<uint32_t> usable;
  for (const MovieCodecInfo& codec : ListVideoCompressors())
    if (CanOpenVideoCompressor(codec.fourcc)) usable.push_back(codec.fourcc);
  if (usable.empty()) GTEST_SKIP() << "no compressor in this build";

  MovieOptions options;
  // Starts from the last compressor, so that with several on offer the preselected row differs
  // from row 0, which is chosen below.
  options.handler = usable.back();
  options.quality = 7550;
  VideoCompressionDlg dialog(nullptr, options);
  EXPECT_EQ(dialog.GetList()->count(), static_cast<int>(usable.size()));
  EXPECT_EQ(dialog.GetList()->currentRow(), static_cast<int>(usable.size()) - 1);
  // The options hold quality in hundredths of a percent and the spin box shows whole percents:
  // 7550 is shown as 75, and 40 is written back as 4000.
  EXPECT_EQ(dialog.GetQuality()->value(), 75);
  dialog.GetList()->setCurrentRow(0);
  dialog.GetQuality()->setValue(40);
  dialog.GetKeyFrames()->setValue(12);
  dialog.accept();
  EXPECT_EQ(dialog.GetOptions().handler, usable.front());
  EXPECT_EQ(dialog.GetOptions().quality, 4000);
  EXPECT_EQ(dialog.GetOptions().keyFrameEvery, 12);
}

}  // namespace
