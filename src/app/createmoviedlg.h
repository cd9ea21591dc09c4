#pragma once
// "Create movie": everything a walkthrough movie needs before recording
// starts: the walkthrough camera whose path it follows, the output file,
// the video compressor of AVI files, the size, the render and shadow
// quality, and for WMV files the bit rate and (through "WMV Encoding
// Settings") the frame rate.
//
// Before the dialog shows it makes sure there is something to record: a
// design without a walkthrough camera is offered the tool that adds one,
// and the movie file is asked for at once; either way out ends the dialog
// with 0 without showing it. OK stores the choices in the design's
// settings and marks the chosen camera active; Cancel stores nothing.
//
// "Video Compression" stands in for the system's compressor options: the
// compressors this build can write AVI files with, the picture quality and
// the key frame distance.
//
// "WMV Encoding Settings": the frame rate of a WMV movie, kept within 10
// and 72 frames per second when the field is left and at OK.

#include <QString>
#include <cstdint>
#include <vector>

#include "app/movieoptions.h"
#include "app/walksettingsdlg.h"
#include "ui/entrydlgs.h"

class Object;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

class CreateMovieDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4007;
  static constexpr int kHelpTopic = 612;
  // The command of the View menu that runs it.
  static constexpr int kCommand = 1002;

  // Controls.
  static constexpr int kCameraGroupId = 3085;
  static constexpr int kCameraComboId = 3091;
  static constexpr int kOutputGroupId = 3190;
  static constexpr int kFileNameId = 3116;
  static constexpr int kBrowseId = 3077;
  static constexpr int kCompressionId = 3093;
  static constexpr int kSetupId = 3242;
  static constexpr int kResolutionId = 4383;
  static constexpr int kRenderQualityId = 4370;
  static constexpr int kShadowQualityId = 4371;
  static constexpr int kShadowLabelId = 4452;
  static constexpr int kBitRateId = 8572;
  static constexpr int kBitRateLabelId = 8573;
  static constexpr int kEnvironmentId = 3;

  // The question asked without a walkthrough camera, and the main window's
  // commands that a Yes sends: the "Utilities" page, then the tool that
  // adds a walkthrough camera path.
  static constexpr int kNoCameraQuestion = 6194;
  static constexpr int kUtilitiesPageCommand = 5007;
  static constexpr int kAddCameraCommand = 1527;

  // The limits of a custom size and a custom bit rate.
  static constexpr int kMinimumSide = 32;
  static constexpr int kMaximumSide = 2000;
  static constexpr int kMinimumBitRate = 24;
  static constexpr int kMaximumBitRate = 20000;

  struct ResolutionRow {
    int width;
    int height;
  };
  static constexpr ResolutionRow kResolutions[] = {{320, 240}, {640, 480},  {720, 480},
                                                   {720, 486}, {800, 600},  {1280, 720},
                                                   {1920, 1080}};
  static constexpr int kResolutionCount = 7;
  // Kilobits per second.
  static constexpr int kBitRates[] = {128, 256, 512, 768, 1000, 2000, 5000, 10000, 15000, 20000};
  static constexpr int kBitRateCount = 10;

  // The shadow list as the device allows: a software (low-end) device
  // draws no shadows.
  CreateMovieDlg(QWidget* parent, bool softwareDevice);
  // The same for the current device.
  explicit CreateMovieDlg(QWidget* parent);
  ~CreateMovieDlg() override;

  // The steps before the dialog shows: the camera list (without a camera
  // the question 6194, whose Yes sends the main window to the camera tool)
  // and the movie file. False when the dialog is to end with 0 unseen.
  bool Prepare();
  // Prepare, then the modal run; 0 (Rejected) when Prepare declined.
  int exec() override;

  // ---- Results (after OK).
  const QString& GetFileName() const { return fileName_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetBitRate() const { return bitRate_; }
  int GetRenderQuality() const { return renderQuality_; }
  int GetShadowQuality() const { return shadowQuality_; }
  float GetFrameRate() const { return frameRate_; }
  const MovieOptions& GetOptions() const { return options_; }
  // The camera's index in the list (-1 none) and the camera itself (null
  // when there is none or it is gone).
  int GetCameraIndex() const { return camera_; }
  Object* GetCamera() const;
  const std::vector<WalkCameraEntry>& GetCameras() const { return cameras_; }

  // ---- Steps, also run by the controls.

  // The compressor of the code when it is offered, else the first one
  // offered; without any the label keeps its text ("No codecs found" in
  // the log). The label shows the chosen one's description, or "No
  // compression" when it cannot be opened.
  void SelectCodec(uint32_t fourcc);
  // WMV files: "Windows Media Video (WMV)" and the bit-rate list; other
  // files: the compressor's description, no bit rate.
  void UpdateCodecControls();
  // The table row of the size (and no custom text), or the custom row
  // showing "%d x %d".
  void ShowResolution();
  // The table row of the bit rate, or the custom row showing the rate.
  void ShowBitRate();
  // The user chose a row: the last one asks for a custom value.
  void OnResolutionChange(int row);
  void OnBitRateChange(int row);
  // "...": another movie file.
  void OnBrowse();
  // "Setup...": the frame rate of WMV files, the compressor of AVI files.
  void OnSetup();
  // "Environment Settings...".
  void OnEnvironmentSettings();

  // OK: every choice stored.
  void accept() override;

  // The custom row's text of a bit rate: "%d Kbps" below 1000, else
  // "%.2f Mbps".
  static QString BitRateText(int kilobitsPerSecond);
  // Whether the file is a WMV movie (by its extension).
  static bool IsWmvFile(const QString& path);

  QComboBox* GetCameraCombo() const;
  QComboBox* GetResolutionCombo() const;
  QComboBox* GetBitRateCombo() const;
  QComboBox* GetRenderQualityCombo() const;
  QComboBox* GetShadowCombo() const;

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void UpdateControls() override;

  // The questions and sub-dialogs; tests answer them in place of a user.
  // Each returns false when the user cancelled.
  virtual bool AskMovieFile(QString& path);
  virtual bool AskCustomResolution(int& width, int& height);
  virtual bool AskCustomBitRate(int& kilobitsPerSecond);
  virtual bool AskFrameRate(float& framesPerSecond);
  virtual bool AskCompression(MovieOptions& options);
  // True for Yes.
  virtual bool AskCreateCamera();

 private:
  void FillLists(bool softwareDevice);

  bool softwareDevice_ = false;
  int width_ = 640;
  int height_ = 480;
  int bitRate_ = 20000;
  int renderQuality_ = 2;
  int shadowQuality_ = 0;
  float frameRate_ = 30.0f;
  uint32_t storedCodec_ = 0;
  QString fileName_;
  int camera_ = -1;
  std::vector<WalkCameraEntry> cameras_;
  MovieOptions options_;
};

// "Video Compression": the compressors offered for AVI files by their
// descriptions, the quality (0-100, kept as 0-10000) and a key frame every
// n frames (0: the compressor's choice). OK writes them into the options.
class VideoCompressionDlg : public BaseDialog {
 public:
  VideoCompressionDlg(QWidget* parent, const MovieOptions& options);
  ~VideoCompressionDlg() override;

  const MovieOptions& GetOptions() const { return options_; }
  void accept() override;

  QListWidget* GetList() const { return list_; }
  QSpinBox* GetQuality() const { return quality_; }
  QSpinBox* GetKeyFrames() const { return keyFrames_; }

 private:
  MovieOptions options_;
  std::vector<uint32_t> codes_;
  QListWidget* list_ = nullptr;
  QSpinBox* quality_ = nullptr;
  QSpinBox* keyFrames_ = nullptr;
};

// "WMV Encoding Settings".
class WmvSettings : public BaseDialog {
 public:
  static constexpr int kDialogId = 7193;
  static constexpr int kEditId = 7194;
  static constexpr float kMinimumFps = 10.0f;
  static constexpr float kMaximumFps = 72.0f;

  WmvSettings(QWidget* parent, float framesPerSecond);
  ~WmvSettings() override;

  // The field's value (after OK: the corrected one).
  float GetFps() const;
  QLineEdit* GetEdit() const { return edit_; }

  // A typed text as the field is corrected: its number kept within 10 and
  // 72, with two decimals at most and no trailing zeros.
  static QString NormaliseFps(const QString& text);

 protected:
  void ValidateFields() override;

 private:
  QLineEdit* edit_ = nullptr;
};
