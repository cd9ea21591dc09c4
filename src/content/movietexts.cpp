// The texts of the movie dialogs: "ui/upload_youtube.rtf", the explanation
// shown before a finished movie's upload page. "[UPLOADPAGE]" stands for
// the upload page's address, which the program fills in from its
// configuration when it shows the text.

#include <QByteArray>

#include "content/contentgen.h"

namespace movietexts_detail {

QByteArray UploadExplanation() {
  static const char* const kParagraphs[] = {
      "\\b\\fs22 Uploading your movie\\b0\\fs18 ",
      "The full path of your movie file has been copied to the clipboard.",
      "1. Open the upload page in your web browser and sign in to your account. The "
      "upload page is:\\line [UPLOADPAGE]",
      "2. When the page asks for the file to upload, click in its file name box and paste the "
      "path (Ctrl+V), or find the movie in the folder you saved it to.",
      "3. Give the movie a title and a description while it uploads, then publish it.",
      "A long movie can take a while to upload. A smaller resolution or a lower bit rate makes "
      "the file smaller and the upload faster.",
      "Tick the box below to go straight to the upload page next time.",
  };
  QByteArray rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\viewkind4\\uc1\\pard\\f0\\fs18 ";
  bool first = true;
  for (const char* paragraph : kParagraphs) {
    if (!first) rtf += "\\par\\par\r\n";
    first = false;
    rtf += paragraph;
  }
  rtf += "\\par\r\n}\r\n";
  return rtf;
}

}  // namespace movietexts_detail

void GenerateMovieTexts(ContentWriter& out) {
  out.WriteFile(QStringLiteral("ui/upload_youtube.rtf"), movietexts_detail::UploadExplanation());
}
