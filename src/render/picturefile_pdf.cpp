// A picture as a one-page PDF file.
//
// The page is written with its exact size: a picture of 288 texels at 300
// dots per inch is 69.12 points wide, and a page rounded to whole points
// would crop it or leave a sliver of white beside it.
#include <QByteArray>
#include <QImage>
#include <vector>

#include "render/picturefile.h"

namespace {

// A number as PDF writes it: C locale, no exponent, no trailing zeros.
QByteArray Number(double value) {
  QByteArray text = QByteArray::number(value, 'f', 6);
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
  }
  return text == "-0" ? QByteArray("0") : text;
}

// The texels as 8-bit RGB rows, top row first, without row padding.
QByteArray RgbSamples(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull()) return {};
  const qsizetype row = qsizetype{rgb.width()} * 3;
  QByteArray samples;
  samples.reserve(row * rgb.height());
  for (int y = 0; y < rgb.height(); ++y)
    samples.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), row);
  return samples;
}

// The objects of the file, numbered from 1, with the byte offset of each
// for the cross-reference table.
class PdfBuilder {
 public:
  PdfBuilder() { bytes_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }

  void Object(const QByteArray& dictionary, const QByteArray* stream = nullptr) {
    offsets_.push_back(bytes_.size());
    bytes_ += QByteArray::number(static_cast<qulonglong>(offsets_.size())) + " 0 obj\n";
    bytes_ += dictionary;
    if (stream) {
      bytes_ += "\nstream\n";
      bytes_ += *stream;
      bytes_ += "\nendstream";
    }
    bytes_ += "\nendobj\n";
  }

  QByteArray Finish(int root) {
    const qsizetype table = bytes_.size();
    const QByteArray count = QByteArray::number(static_cast<qulonglong>(offsets_.size() + 1));
    bytes_ += "xref\n0 " + count + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets_)
      bytes_ += QByteArray::number(static_cast<qlonglong>(offset)).rightJustified(10, '0') +
                " 00000 n \n";
    bytes_ += "trailer\n<< /Size " + count + " /Root " + QByteArray::number(root) +
              " 0 R >>\nstartxref\n" + QByteArray::number(static_cast<qlonglong>(table)) +
              "\n%%EOF\n";
    return bytes_;
  }

 private:
  QByteArray bytes_;
  std::vector<qsizetype> offsets_;
};

}  // namespace

double PdfPagePoints(int texels, int dpi) {
  return dpi > 0 ? static_cast<double>(texels) * 72.0 / dpi : 0.0;
}

QByteArray WritePicturePdf(const QImage& picture, int dpi) {
  if (picture.isNull() || dpi < 1) return {};
  const QByteArray samples = RgbSamples(picture);
  if (samples.isEmpty()) return {};
  // qCompress puts the length before the zlib stream that FlateDecode reads.
  QByteArray deflated = qCompress(samples, 6);
  if (deflated.size() <= 4) return {};
  deflated.remove(0, 4);

  const QByteArray width = Number(PdfPagePoints(picture.width(), dpi));
  const QByteArray height = Number(PdfPagePoints(picture.height(), dpi));
  // The picture maps onto the unit square, its first row at the top; the
  // matrix stretches the square over the page.
  const QByteArray content = "q\n" + width + " 0 0 " + height + " 0 0 cm\n/Im1 Do\nQ";

  PdfBuilder pdf;
  pdf.Object("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + ' ' + height +
             "] /Resources << /XObject << /Im1 4 0 R >> /ProcSet [/PDF /ImageC] >> "
             "/Contents 5 0 R >>");
  pdf.Object("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(picture.width()) +
                 " /Height " + QByteArray::number(picture.height()) +
                 " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                 QByteArray::number(static_cast<qlonglong>(deflated.size())) + " >>",
             &deflated);
  pdf.Object("<< /Length " + QByteArray::number(static_cast<qlonglong>(content.size())) + " >>",
             &content);
  return pdf.Finish(1);
}
