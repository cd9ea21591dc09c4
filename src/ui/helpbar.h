#pragma once
// The help and status line along the bottom of the main window: one line of
// white text on the skin's bar picture, normally the current tool's
// instructions with its mouse buttons and keys as small pictures, otherwise
// menu prompts, progress messages or an error that an object reports while
// it is edited. A text that ends in "$PROGRESS:" and a percentage shows a
// progress bar after the text.
//
// A status text set under an owner id overrides the main text until that
// owner clears it. Every change repaints at once, so that a message set
// before a long operation shows before the operation goes on.

#include <QString>
#include <QWidget>
#include <memory>

class Bitmap;

class HelpBar : public QWidget {
 public:
  // The bar's pictures: the progress filling and the background.
  static constexpr int kFillBitmapId = 2054;
  static constexpr int kBackgroundBitmapId = 8349;

  // A hidden child of the parent (the main window), with an empty
  // rectangle and no progress bar. The parent places and shows it.
  explicit HelpBar(QWidget* parent);
  ~HelpBar() override;

  // The bar's height: the vertical dialog base unit x 12 / 8.
  static int GetHelpBarHeight();

  // Sets the main text from a help text with tokens ("$LCLICK to draw deck
  // $BAR $RCLICK when done") and an optional progress marker. Nothing is
  // repainted when the converted text (ignoring case) and the progress are
  // unchanged.
  void SetText(const QString& text);
  // The current tool's help text, or "Ready" without a current tool; nothing
  // without a scene.
  void ShowToolHelp();

  // Sets the status text under the owner's id; repaints when the text
  // (ignoring case) or the owner changed.
  void SetStatusText(const QString& text, int ownerId);
  // Clears the status text when the id is not 0 and is the owner's.
  void ClearStatusText(int ownerId);

  // The text last given to SetText, as it was given.
  const QString& GetSourceText() const { return source_; }
  // The main text with its inline picture codes.
  const QString& GetText() const { return text_; }
  const QString& GetStatusText() const { return statusText_; }
  int GetStatusOwner() const { return statusOwner_; }
  // What the bar shows: the status text when there is one, else the main
  // text.
  const QString& ShownText() const { return statusText_.isEmpty() ? text_ : statusText_; }
  // The percentage of the progress bar; -1 for none.
  int GetProgress() const { return progress_; }

  // The progress box in client coordinates (empty without progress), and
  // the part of its inside that the filling covers.
  QRect ProgressBoxRect() const;
  QRect ProgressFillRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void RepaintNow();

  std::unique_ptr<Bitmap> fill_;
  std::unique_ptr<Bitmap> background_;
  QString source_;
  QString text_;
  QString statusText_;
  int statusOwner_ = 0;
  int progress_ = -1;
};
