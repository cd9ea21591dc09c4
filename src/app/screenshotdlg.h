#pragma once
// "Render Screen Shot Settings": the walkthrough's screen shot. It asks as
// "Export to File Settings" does (file, size, quality) and adds a painted
// picture style, with a preview of the view in that style. OK stores the
// style with the size and quality; Cancel stores nothing.
//
// "Screen Shot Preview": the current view rendered once at the size of the
// dialog's picture frame in a chosen style; closed with Esc or the close
// box.

#include <QImage>
#include <QString>
#include <QStringList>

#include "app/rendertofiledlg.h"

class ComboBox;
class QPaintEvent;
class QPushButton;
class Settings;
class View;

class RenderScreenShotDlg : public RenderToFileDlg {
 public:
  static constexpr int kDialogId = 4427;
  static constexpr int kHelpTopic = 575;
  static constexpr int kStyleId = 4428;
  static constexpr int kPreviewId = 3218;
  // The style names, separated by commas.
  static constexpr int kStyleNamesText = 7164;
  static constexpr int kStyleCount = 8;

  RenderScreenShotDlg(QWidget* parent, float aspect, const QString& fileName);
  ~RenderScreenShotDlg() override;

  // After OK: 0 (Normal) to 7.
  int GetStyle() const { return style_; }

  // The style list, in the order of the style numbers.
  static QStringList StyleNames();

  // "Preview...": the chosen style shown in the preview dialog.
  void OnPreview();

  ComboBox* GetStyleBox() const { return styleBox_; }
  QPushButton* GetPreviewButton() const { return preview_; }

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void StoreSettings(Settings& settings) override;

 private:
  int style_ = 0;
  ComboBox* styleBox_ = nullptr;
  QPushButton* preview_ = nullptr;
};

class ScreenShotPreviewDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4426;
  static constexpr int kFrameId = 3218;
  // The picture frame's size.
  static constexpr int kFrameWidth = 480;
  static constexpr int kFrameHeight = 360;
  // Previews render at medium quality.
  static constexpr int kPreviewQuality = 1;

  // Renders the view (null: the program's view) in the style at once.
  ScreenShotPreviewDlg(QWidget* parent, int style, View* view = nullptr);
  ~ScreenShotPreviewDlg() override;

  int GetStyle() const { return style_; }
  // The rendered picture; null when the render gave none (the frame then
  // shows only its outline).
  const QImage& GetPicture() const { return picture_; }
  QWidget* GetFrame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int style_ = 0;
  QImage picture_;
  QWidget* frame_ = nullptr;
};
