#pragma once
// "Program Settings": the program-wide options of the profile: the unit
// system, whether hardware acceleration may be used, automatic backup and
// its interval, highlighting of the object under the cursor and the
// direction of mouse-wheel zoom. It also opens the graphics settings and
// names the video card in use.
//
// OK stores every option through the settings, which write the profile at
// once. A new unit system takes effect at once (the design is told and the
// rulers are redrawn); hardware acceleration only at the next start.

#include <QString>

#include "app/graphicssettingsdlg.h"
#include "ui/entrydlgs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class ProgramSettings : public BaseDialog {
 public:
  static constexpr int kDialogId = 4056;
  static constexpr int kCommand = 1031;
  static constexpr int kHelpTopic = 796;
  static constexpr int kIdNextStart = 6174;
  static constexpr int kIdNoAdapter = 6195;
  static constexpr int kUnitMetric = 0;
  static constexpr int kUnitEnglish = 1;
  // The backup interval's limits, in minutes.
  static constexpr int kMinInterval = 1;
  static constexpr int kMaxInterval = 60;

  // Loads the options from the settings.
  ProgramSettings(QWidget* parent, const GraphicsFacts& facts);
  ~ProgramSettings() override;

  // The main window's command: runs the dialog over the frame; true when
  // it ended with OK.
  static bool Run(QWidget* frame);

  int GetUnit() const { return unit_; }
  bool GetHardwareAcceleration() const { return hwAccel_; }
  bool GetAutoBackup() const { return autoBackup_; }
  int GetBackupInterval() const { return interval_; }

  // OK: the fields corrected, then every option stored.
  void accept() override;

  QRadioButton* GetMetricButton() const;
  QRadioButton* GetEnglishButton() const;
  QCheckBox* GetHardwareBox() const;
  QCheckBox* GetBackupBox() const;
  QLineEdit* GetIntervalEdit() const;
  QLabel* GetIntervalLabel() const;
  QLabel* GetMinutesLabel() const;
  QCheckBox* GetHighlightBox() const;
  QCheckBox* GetReverseZoomBox() const;
  QPushButton* GetGraphicsButton() const;
  QLabel* GetCardLabel() const;

  // The control ids.
  static constexpr int kMetricId = 3170;
  static constexpr int kEnglishId = 3110;
  static constexpr int kHardwareId = 3149;
  static constexpr int kBackupId = 3071;
  static constexpr int kIntervalId = 3072;
  static constexpr int kIntervalLabelId = 3073;
  static constexpr int kMinutesLabelId = 3074;
  static constexpr int kHighlightId = 3142;
  static constexpr int kReverseZoomId = 3143;
  static constexpr int kGraphicsButtonId = 3137;
  static constexpr int kCardLabelId = 3148;

 protected:
  void DoDataExchange(DataExchange& dx) override;
  // The interval row follows auto backup; the graphics button needs the
  // box ticked on a hardware device.
  void UpdateControls() override;
  // Leaving the interval field (and OK): the interval kept within its
  // limits and written back.
  void ValidateFields() override { UpdateData(true); }
  // Runs the graphics settings over this dialog.
  virtual void OnGraphicsSettings();

 private:
  void OnHardwareAcceleration();

  GraphicsFacts facts_;
  int unit_ = kUnitEnglish;
  bool hwAccel_ = false;
  bool autoBackup_ = false;
  int interval_ = 10;
  bool highlighting_ = false;
  bool reverseZoom_ = false;
};
