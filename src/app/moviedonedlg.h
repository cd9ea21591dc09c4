#pragma once
// "Finished Creating Movie": what was recorded (file, size, length, frames,
// size in pixels, frame rate, how long it took), with buttons that play
// the movie, open its folder, or help upload it to a video site.
//
// Upload puts the movie's path on the clipboard (to paste into the site's
// file field), then either shows "Upload Movie to YouTube", a short
// explanation whose box skips it next time, or (once skipped) opens the
// upload page. The page's address is the program's configuration
// (default.ini, section "Default", key "VideoUploadPage"); without one
// nothing is opened and the user is told so.

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

#include "ui/entrydlgs.h"

class QTextBrowser;

class MovieDoneDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4008;
  static constexpr int kHelpTopic = 612;
  // Controls.
  static constexpr int kGroupId = 3133;
  static constexpr int kFileNameId = 3116;
  static constexpr int kSizeId = 8421;
  static constexpr int kLengthId = 3156;
  static constexpr int kFramesId = 7199;
  static constexpr int kResolutionId = 7200;
  static constexpr int kFrameRateId = 7194;
  static constexpr int kCreationTimeId = 7198;
  static constexpr int kPlayId = 3217;
  static constexpr int kOpenFolderId = 7201;
  static constexpr int kUploadId = 8423;

  // The profile value (section "Settings") that shows the explanation
  // before the upload page (1, the default) or not (0).
  static constexpr char16_t kShowHelpKey[] = u"ShowYouTubeHelp";
  // The explanation shown before the upload page.
  static constexpr char16_t kHelpText[] = u"data\\ui\\upload_youtube.rtf";
  // Where the upload page's address is configured: default.ini of the
  // program folder.
  static constexpr char16_t kPageSection[] = u"Default";
  static constexpr char16_t kPageKey[] = u"VideoUploadPage";

  // A negative file size counts as 0.
  MovieDoneDlg(QWidget* parent, const QString& path, int totalFrames, uint32_t creationSeconds,
               int width, int height, float framesPerSecond, double lengthSeconds,
               int64_t fileSize);
  ~MovieDoneDlg() override;

  // "Play Movie": the movie in the desktop's player.
  void PlayMovie();
  // "Open Folder": the movie's folder in the desktop's file manager.
  void OpenFolder();
  // "Upload to": the path on the clipboard, then the explanation or the
  // upload page (see above).
  void OnUpload();

  const QString& GetPath() const { return path_; }

  // The texts of the dialog. Whole seconds below 3 show as 2.
  // Up to 120 s: "%d seconds"; above: "%d minutes, %d seconds".
  static QString CreationTimeText(uint32_t seconds);
  // Up to 120.0 s truncated to "%d seconds"; above rounded to the nearest
  // second as "%d minutes, %d seconds".
  static QString LengthText(double seconds);
  // Up to 1,048,576 bytes "%d KB", above "%d MB", rounded to the nearest.
  static QString SizeText(int64_t bytes);

  // The configured upload page (http or https only); invalid when none.
  static QUrl UploadPage();

  // How local files and folders are handed to the desktop; tests install
  // one that records. An empty one restores the desktop's. Returns the
  // previous one.
  using FileOpener = std::function<bool(const QUrl&)>;
  static FileOpener SetFileOpener(FileOpener opener);

 protected:
  // The explanation, modally; true when its box was ticked.
  virtual bool RunUploadHelp();

 private:
  QString path_;
};

// "Upload Movie to YouTube": a read-only page of text (links open in the
// browser, web addresses only) and a box that skips it next time.
class YouTubeMsg : public BaseDialog {
 public:
  static constexpr int kDialogId = 8422;
  static constexpr int kTextId = 3065;
  static constexpr int kSkipId = 8424;
  // The largest text file read.
  static constexpr uint32_t kMaxFileSize = 1u << 20;

  // The text of the file (a data path, or a real path when no file manager
  // runs); "[UPLOADPAGE]" in it becomes the configured upload page.
  YouTubeMsg(QWidget* parent, const QString& path);
  ~YouTubeMsg() override;

  // The box's state: 0 ticked, 1 clear (at first).
  int GetSkipState() const { return skip_; }
  QString GetText() const;
  QTextBrowser* GetTextControl() const { return text_; }

  // The text as HTML with its web addresses as links.
  static QString LinkedHtml(const QString& text);

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  void LoadText(const QString& path);

  QTextBrowser* text_ = nullptr;
  int skip_ = 1;
};
