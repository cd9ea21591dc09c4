/*
 * Turns the text of an effect file into EffectFileData: vertex and fragment code blocks with their
 * includes expanded, and techniques whose passes name one block of each stage and list render and
 * sampler states. Parser reads line by line, and where_ picks the method that takes the next line.
 * The block, technique and pass being read sit in members until their closing keyword moves them
 * into the result. The first error stops the parse with a message and its line, and
 * ParseEffectFile then gives out an empty result. The state tables also serve the two lookups by
 * name at the end.
 */
#include "render/effectfile.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "render/renderstates.h"

namespace {

// What the values of a state are.
enum class EffectValueKind : uint8_t {
  // kNumber and kFloat have no rows in kValueNames: the first takes only a whole number, the
  // second only a decimal fraction.
  kNumber,
  kFloat,
  kBool,
  kCompare,
  kBlend,
  kBlendOp,
  kStencilOp,
  kFill,
  kCull,
  kFilter,
  kAddress,
};

// One row ties the name written in a pass to the state's id and to the kind of value that
// ParseValue accepts for it.
struct StateName {
  const char* name;
  uint32_t id;
  EffectValueKind kind;
};

// States that a pass sets without a sampler prefix. A name missing here makes the whole file fail,
// so a new state needs a row with the right kind: "ZFunc = LessEqual" works because the row says
// kCompare.
constexpr StateName kRenderStates[] = {
    {"ZEnable", kRsZEnable, EffectValueKind::kBool},
    {"FillMode", kRsFillMode, EffectValueKind::kFill},
    {"ShadeMode", kRsShadeMode, EffectValueKind::kNumber},
    {"ZWriteEnable", kRsZWriteEnable, EffectValueKind::kBool},
    {"AlphaTestEnable", kRsAlphaTestEnable, EffectValueKind::kBool},
    {"LastPixel", kRsLastPixel, EffectValueKind::kBool},
    {"SrcBlend", kRsSrcBlend, EffectValueKind::kBlend},
    {"DestBlend", kRsDestBlend, EffectValueKind::kBlend},
    {"CullMode", kRsCullMode, EffectValueKind::kCull},
    {"ZFunc", kRsZFunc, EffectValueKind::kCompare},
    {"AlphaRef", kRsAlphaRef, EffectValueKind::kNumber},
    {"AlphaFunc", kRsAlphaFunc, EffectValueKind::kCompare},
    {"DitherEnable", kRsDitherEnable, EffectValueKind::kBool},
    {"AlphaBlendEnable", kRsAlphaBlendEnable, EffectValueKind::kBool},
    {"FogEnable", kRsFogEnable, EffectValueKind::kBool},
    {"SpecularEnable", kRsSpecularEnable, EffectValueKind::kBool},
    {"StencilEnable", kRsStencilEnable, EffectValueKind::kBool},
    {"StencilFail", kRsStencilFail, EffectValueKind::kStencilOp},
    {"StencilZFail", kRsStencilZFail, EffectValueKind::kStencilOp},
    {"StencilPass", kRsStencilPass, EffectValueKind::kStencilOp},
    {"StencilFunc", kRsStencilFunc, EffectValueKind::kCompare},
    {"StencilRef", kRsStencilRef, EffectValueKind::kNumber},
    {"StencilMask", kRsStencilMask, EffectValueKind::kNumber},
    {"StencilWriteMask", kRsStencilWriteMask, EffectValueKind::kNumber},
    {"TextureFactor", kRsTextureFactor, EffectValueKind::kNumber},
    {"Clipping", kRsClipping, EffectValueKind::kBool},
    {"Lighting", kRsLighting, EffectValueKind::kBool},
    {"PointSize", kRsPointSize, EffectValueKind::kFloat},
    {"MultisampleAntialias", kRsMultisampleAntialias, EffectValueKind::kBool},
    {"ColorWriteEnable", kRsColorWriteEnable, EffectValueKind::kNumber},
    {"BlendOp", kRsBlendOp, EffectValueKind::kBlendOp},
    {"ScissorTestEnable", kRsScissorTestEnable, EffectValueKind::kBool},
    {"SlopeScaleDepthBias", kRsSlopeScaleDepthBias, EffectValueKind::kFloat},
    {"AntialiasedLineEnable", kRsAntialiasedLineEnable, EffectValueKind::kBool},
    {"TwoSidedStencilMode", kRsTwoSidedStencilMode, EffectValueKind::kBool},
    {"DepthBias", kRsDepthBias, EffectValueKind::kFloat},
    {"SeparateAlphaBlendEnable", kRsSeparateAlphaBlendEnable, EffectValueKind::kBool},
};

// Looked up only for keys such as "Sampler0.AddressU". The ids are stored in the same field as
// those of render states, and the setting's sampler flag tells which table an id came from.
constexpr StateName kSamplerStates[] = {
    {"AddressU", kSampAddressU, EffectValueKind::kAddress},
    {"AddressV", kSampAddressV, EffectValueKind::kAddress},
    {"AddressW", kSampAddressW, EffectValueKind::kAddress},
    {"BorderColor", kSampBorderColor, EffectValueKind::kNumber},
    {"MagFilter", kSampMagFilter, EffectValueKind::kFilter},
    {"MinFilter", kSampMinFilter, EffectValueKind::kFilter},
    {"MipFilter", kSampMipFilter, EffectValueKind::kFilter},
    {"MipMapLodBias", kSampMipMapLodBias, EffectValueKind::kFloat},
    {"MaxMipLevel", kSampMaxMipLevel, EffectValueKind::kNumber},
    {"MaxAnisotropy", kSampMaxAnisotropy, EffectValueKind::kNumber},
};

// The kind is part of the key because one word can have several meanings: "Zero" is both a blend
// factor and a stencil operation, "None" both a cull mode and a filter, "Point" both a fill mode
// and a filter.
struct ValueName {
  EffectValueKind kind;
  const char* name;
  uint32_t value;
};

constexpr ValueName kValueNames[] = {
    {EffectValueKind::kBool, "False", 0},
    {EffectValueKind::kBool, "True", 1},
    {EffectValueKind::kCompare, "Never", kCmpNever},
    {EffectValueKind::kCompare, "Less", kCmpLess},
    {EffectValueKind::kCompare, "Equal", kCmpEqual},
    {EffectValueKind::kCompare, "LessEqual", kCmpLessEqual},
    {EffectValueKind::kCompare, "Greater", kCmpGreater},
    {EffectValueKind::kCompare, "NotEqual", kCmpNotEqual},
    {EffectValueKind::kCompare, "GreaterEqual", kCmpGreaterEqual},
    {EffectValueKind::kCompare, "Always", kCmpAlways},
    {EffectValueKind::kBlend, "Zero", kBlendZero},
    {EffectValueKind::kBlend, "One", kBlendOne},
    {EffectValueKind::kBlend, "SrcColor", kBlendSrcColor},
    {EffectValueKind::kBlend, "InvSrcColor", kBlendInvSrcColor},
    {EffectValueKind::kBlend, "SrcAlpha", kBlendSrcAlpha},
    {EffectValueKind::kBlend, "InvSrcAlpha", kBlendInvSrcAlpha},
    {EffectValueKind::kBlend, "DestAlpha", kBlendDestAlpha},
    {EffectValueKind::kBlend, "InvDestAlpha", kBlendInvDestAlpha},
    {EffectValueKind::kBlend, "DestColor", kBlendDestColor},
    {EffectValueKind::kBlend, "InvDestColor", kBlendInvDestColor},
    {EffectValueKind::kBlend, "SrcAlphaSat", kBlendSrcAlphaSat},
    {EffectValueKind::kBlendOp, "Add", kBlendOpAdd},
    {EffectValueKind::kBlendOp, "Subtract", kBlendOpSubtract},
    {EffectValueKind::kBlendOp, "RevSubtract", kBlendOpRevSubtract},
    {EffectValueKind::kBlendOp, "Min", kBlendOpMin},
    {EffectValueKind::kBlendOp, "Max", kBlendOpMax},
    {EffectValueKind::kStencilOp, "Keep", kStencilKeep},
    {EffectValueKind::kStencilOp, "Zero", kStencilZero},
    {EffectValueKind::kStencilOp, "Replace", kStencilReplace},
    {EffectValueKind::kStencilOp, "IncrSat", kStencilIncrSat},
    {EffectValueKind::kStencilOp, "DecrSat", kStencilDecrSat},
    {EffectValueKind::kStencilOp, "Invert", kStencilInvert},
    {EffectValueKind::kStencilOp, "Incr", kStencilIncr},
    {EffectValueKind::kStencilOp, "Decr", kStencilDecr},
    {EffectValueKind::kFill, "Point", kFillPoint},
    {EffectValueKind::kFill, "Wireframe", kFillWireframe},
    {EffectValueKind::kFill, "Solid", kFillSolid},
    {EffectValueKind::kCull, "None", kCullNone},
    {EffectValueKind::kCull, "CW", kCullClockwise},
    {EffectValueKind::kCull, "CCW", kCullCounterClockwise},
    {EffectValueKind::kFilter, "None", kFilterNone},
    {EffectValueKind::kFilter, "Point", kFilterPoint},
    {EffectValueKind::kFilter, "Linear", kFilterLinear},
    {EffectValueKind::kFilter, "Anisotropic", kFilterAnisotropic},
    {EffectValueKind::kAddress, "Wrap", kAddressWrap},
    {EffectValueKind::kAddress, "Mirror", kAddressMirror},
    {EffectValueKind::kAddress, "Clamp", kAddressClamp},
    {EffectValueKind::kAddress, "Border", kAddressBorder},
};

// A file included by the effect file itself has depth 1, so a chain of 16 files passes and the
// 17th fails.
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxSamplerUnit = 7;

// Returns a pointer into the static table, which stays valid for the whole run, or null for an
// unknown name. Case is ignored.
const StateName* FindState(const StateName* table, size_t count, const QString& name) {
  for (size_t i = 0; i < count; ++i) {
    if (name.compare(QLatin1String(table[i].name), Qt::CaseInsensitive) == 0) return &table[i];
  }
  return nullptr;
}

// ASCII letters, digits and underscores, 1 to 128 characters, with no digit in front: "pass1"
// passes, "1pass" does not.
bool IsIdentifier(const QString& text) {
  if (text.isEmpty() || text.size() > 128) return false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

// A whole unsigned 32-bit number, decimal or 0x hexadecimal.
bool ParseNumber(const QString& text, uint32_t* out) {
  bool ok = false;
  qulonglong v;
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    // "0x" with no digit after it.
    if (text.size() < 3) return false;
    v = text.mid(2).toULongLong(&ok, 16);
  } else {
    // Refuses signs and blanks, which toULongLong would accept. Empty text gets through the loop
    // but fails in the conversion.
    for (QChar c : text) {
      if (c < u'0' || c > u'9') return false;
    }
    v = text.toULongLong(&ok, 10);
  }
  // 4294967295 is the largest value that passes.
  if (!ok || v > 0xFFFFFFFFull) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Names of the state's own kind are tried first, then a plain number, so "CullMode = 2" is
// accepted too and stored as 2. Floats take neither path and are handled apart.
bool ParseValue(EffectValueKind kind, const QString& text, uint32_t* out) {
  if (kind == EffectValueKind::kFloat) {
    // A plain decimal fraction; stored as the float's bits.
    for (QChar c : text) {
      if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' ||
            c == u'E')) {
        return false;
      }
    }
    bool ok = false;
    const double d = text.toDouble(&ok);  // C locale, whatever the user's
    // The bound lies below the largest float, about 3.4e38, so the cast that follows cannot
    // overflow.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
    const float f = static_cast<float>(d);
    // The value field is a 32-bit word for every kind; 1.0 is stored as 0x3F800000. Copying the
    // bytes avoids reading a float through a pointer of another type.
    std::memcpy(out, &f, 4);
    return true;
  }
  for (const ValueName& v : kValueNames) {
    if (v.kind == kind && text.compare(QLatin1String(v.name), Qt::CaseInsensitive) == 0) {
      *out = v.value;
      return true;
    }
  }
  return ParseNumber(text, out);
}

// The line without its "//" comment, trimmed.
QString StatementOf(const QString& line) {
  const int comment = line.indexOf(QLatin1String("//"));
  return (comment >= 0 ? line.left(comment) : line).trimmed();
}

// Runs of blanks count as one break and give no empty words, so callers can check a line's form by
// the number of words alone.
QStringList Words(const QString& statement) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return statement.split(blanks, Qt::SkipEmptyParts);
}

// The file part of an include name: any folder dropped, compared without case.
QString IncludeKey(const QString& name) {
  QString file = name;
  // lastIndexOf gives -1 for a separator that is absent, so the maximum is the last separator of
  // any sort. "Shaders\Common.FXH" becomes "common.fxh"; a name that ends in a separator becomes
  // empty, which AppendCode refuses.
  const int cut =
      std::max({file.lastIndexOf(u'\\'), file.lastIndexOf(u'/'), file.lastIndexOf(u':')});
  if (cut >= 0) file = file.mid(cut + 1);
  return file.toLower();
}

// Serves a single Parse call, since where_ and the parts being built are fresh only after
// construction. It keeps the include reader by reference and the result by pointer, so both must
// outlive it.
class Parser {
 public:
  Parser(const EffectIncludeReader& includes, EffectFileData* out)
      : includes_(includes), out_(out) {}

  bool Parse(const QByteArray& text);
  QString error;

 private:
  // The top level leads to a block or a technique, and a technique to its passes; each closing
  // keyword goes back one step.
  enum class Where { kTop, kBlock, kTechnique, kPass };

  // Returns false so that a caller can record the message and give up in one statement.
  bool Fail(int line, const QString& message) {
    error = QStringLiteral("line %1: %2").arg(QString::number(line), message);
    return false;
  }
  bool TopLine(const QString& raw, int line);
  bool TechniqueLine(const QString& raw, int line);
  bool PassLine(const QString& raw, int line);
  bool BlockLine(const QString& raw, int line);
  bool Finish(int lastLine);

  // Appends one line of a code block (source `source`, line `line` of it):
  // an #include is expanded, other lines are copied. `inFile` names the
  // included file the line comes from for messages ("x.fxh "; empty for the
  // effect file itself).
  bool AppendCode(const QString& raw, int source, int line, int depth, int reportLine,
                  const QString& inFile);
  bool Include(const QString& name, int depth, int reportLine, const QString& where);

  const EffectIncludeReader& includes_;
  EffectFileData* out_;
  Where where_ = Where::kTop;
  EffectCodeBlock block_;
  // Keys of the files already expanded into block_. It is cleared when a block opens, so two
  // blocks can each include the same file.
  QSet<QString> blockIncludes_;
  EffectTechniqueData technique_;
  EffectPassData pass_;
};

// True when a line is plain ASCII and its first character after blanks is
// not '#': such a line is code that is copied as it stands.
bool IsPlainCode(QByteArrayView line) {
  // Lines with bytes from 0x80 up are left to AppendCode, because such bytes may be a Unicode
  // blank in front of a '#', or broken UTF-8 that the conversion to QString replaces. The blanks
  // skipped here are the ASCII ones that QChar::isSpace knows.
  qsizetype i = 0;
  while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
  if (i < line.size() && line[i] == '#') return false;
  for (char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Splits bytes into lines (LF or CR LF); false when a NUL byte is found, with
// its line in *badLine.
bool EffectSplitLines(const QByteArray& text, QStringList* lines, int* badLine) {
  int start = 0;
  // Skips the UTF-8 byte order mark, which would otherwise stick to the first keyword.
  if (text.startsWith("\xEF\xBB\xBF")) start = 3;
  int line = 1;
  // Runs one step past the last byte so that a final line without a break is added too: "a\nb"
  // gives "a" and "b". For "a\n" that step adds an empty line, which is removed at the end.
  for (int i = start; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      int end = i;
      if (end > start && text[end - 1] == '\r') --end;
      lines->append(QString::fromUtf8(text.constData() + start, end - start));
      start = i + 1;
      ++line;
    } else if (text[i] == '\0') {
      *badLine = line;
      return false;
    }
  }
  // A text ending in a line break has no further line.
  if (!lines->isEmpty() && text.endsWith('\n')) lines->removeLast();
  return true;
}

bool Parser::Parse(const QByteArray& text) {
  QStringList lines;
  int badLine = 0;
  if (!EffectSplitLines(text, &lines, &badLine))
    return Fail(badLine, QStringLiteral("NUL byte in the text"));
  // Source 0 is the effect file itself; included files get numbers from 1 in the order they are
  // first met. These are the numbers written into the #line directives.
  out_->sources = QStringList{QString()};
  for (int i = 0; i < lines.size(); ++i) {
    const int line = i + 1;
    bool ok = true;
    // The method called may change where_, which takes effect from the next line on.
    switch (where_) {
      case Where::kTop: ok = TopLine(lines[i], line); break;
      case Where::kBlock: ok = BlockLine(lines[i], line); break;
      case Where::kTechnique: ok = TechniqueLine(lines[i], line); break;
      case Where::kPass: ok = PassLine(lines[i], line); break;
    }
    if (!ok) return false;
  }
  return Finish(static_cast<int>(lines.size()));
}

// Outside blocks and techniques only the opening words "vertex", "fragment" and "technique" may
// stand, each with one name. Empty lines and lines with only a comment are skipped.
bool Parser::TopLine(const QString& raw, int line) {
  const QString statement = StatementOf(raw);
  if (statement.isEmpty()) return true;
  const QStringList words = Words(statement);
  const QString keyword = words[0].toLower();
  if (keyword == QLatin1String("vertex") || keyword == QLatin1String("fragment")) {
    if (words.size() != 2 || !IsIdentifier(words[1])) {
      return Fail(line, QStringLiteral("expected '%1 <name>'").arg(keyword));
    }
    const EffectStage stage =
        keyword == QLatin1String("vertex") ? EffectStage::kVertex : EffectStage::kFragment;
    // Block names are compared with case and per stage, so a vertex and a fragment block may share
    // a name. Technique names, checked below, must differ in more than case.
    if (out_->FindBlock(words[1], stage)) {
      return Fail(line, QStringLiteral("%1 block '%2' is defined twice").arg(keyword, words[1]));
    }
    block_ = EffectCodeBlock();
    block_.name = words[1];
    block_.stage = stage;
    block_.line = line;
    block_.source = QByteArray("#line ") + QByteArray::number(line + 1) + " 0\n";
    blockIncludes_.clear();
    where_ = Where::kBlock;
    return true;
  }
  if (keyword == QLatin1String("technique")) {
    if (words.size() != 2 || !IsIdentifier(words[1])) {
      return Fail(line, QStringLiteral("expected 'technique <name>'"));
    }
    for (const EffectTechniqueData& t : out_->techniques) {
      if (t.name.compare(words[1], Qt::CaseInsensitive) == 0) {
        return Fail(line, QStringLiteral("technique '%1' is defined twice").arg(words[1]));
      }
    }
    technique_ = EffectTechniqueData();
    technique_.name = words[1];
    technique_.line = line;
    where_ = Where::kTechnique;
    return true;
  }
  return Fail(line, QStringLiteral("unexpected '%1'").arg(words[0]));
}

bool Parser::TechniqueLine(const QString& raw, int line) {
  const QString statement = StatementOf(raw);
  if (statement.isEmpty()) return true;
  const QStringList words = Words(statement);
  const QString keyword = words[0].toLower();
  if (keyword == QLatin1String("pass")) {
    if (words.size() != 2 || !IsIdentifier(words[1])) {
      return Fail(line, QStringLiteral("expected 'pass <name>'"));
    }
    pass_ = EffectPassData();
    pass_.name = words[1];
    pass_.line = line;
    where_ = Where::kPass;
    return true;
  }
  // With a further word on the line this does not match, and the line ends as an unexpected one.
  if (keyword == QLatin1String("endtechnique") && words.size() == 1) {
    if (technique_.passes.empty()) {
      return Fail(line, QStringLiteral("technique '%1' has no pass").arg(technique_.name));
    }
    out_->techniques.push_back(std::move(technique_));
    // A moved-from object has no reliable contents, so it is replaced by an empty one.
    technique_ = EffectTechniqueData();
    where_ = Where::kTop;
    return true;
  }
  return Fail(line,
              QStringLiteral("unexpected '%1' in technique '%2'").arg(words[0], technique_.name));
}

// Takes "endpass", the two shader names, or one state setting. Whether the named blocks exist is
// left to Finish, since they may be defined further down.
bool Parser::PassLine(const QString& raw, int line) {
  const QString statement = StatementOf(raw);
  if (statement.isEmpty()) return true;
  if (statement.compare(QLatin1String("endpass"), Qt::CaseInsensitive) == 0) {
    if (pass_.vertex.isEmpty() || pass_.fragment.isEmpty()) {
      return Fail(
          line,
          QStringLiteral("pass '%1' needs a VertexShader and a FragmentShader").arg(pass_.name));
    }
    technique_.passes.push_back(std::move(pass_));
    pass_ = EffectPassData();
    where_ = Where::kTechnique;
    return true;
  }
  const int equals = statement.indexOf(u'=');
  if (equals < 0) return Fail(line, QStringLiteral("expected '<state> = <value>' or 'endpass'"));
  const QString key = statement.left(equals).trimmed();
  const QString value = statement.mid(equals + 1).trimmed();
  // Both sides must be exactly one word: "ZEnable =" and "ZEnable = True False" are refused.
  if (key.isEmpty() || value.isEmpty() || Words(value).size() != 1 || Words(key).size() != 1) {
    return Fail(line, QStringLiteral("expected '<state> = <value>'"));
  }
  if (key.compare(QLatin1String("VertexShader"), Qt::CaseInsensitive) == 0 ||
      key.compare(QLatin1String("FragmentShader"), Qt::CaseInsensitive) == 0) {
    if (!IsIdentifier(value)) return Fail(line, QStringLiteral("bad block name '%1'").arg(value));
    // The key is already known to be one of the two shader keys, so its first letter is enough to
    // tell them apart.
    QString& slot = key.startsWith(u'V', Qt::CaseInsensitive) ? pass_.vertex : pass_.fragment;
    if (!slot.isEmpty()) return Fail(line, QStringLiteral("%1 is given twice").arg(key));
    slot = value;
    return true;
  }
  EffectStateSetting setting;
  setting.line = line;
  const StateName* state = nullptr;
  // No render state begins with "Sampler", so the prefix alone decides which table is used.
  if (key.startsWith(QLatin1String("Sampler"), Qt::CaseInsensitive)) {
    const int dot = key.indexOf(u'.');
    uint32_t unit = 0;
    // The 7 is the length of "Sampler": in "Sampler3.MinFilter" the dot is at 8 and the text
    // between is "3". "Sampler.MinFilter" leaves it empty and fails, and the hexadecimal form that
    // ParseNumber allows is refused here.
    if (dot < 0 || !ParseNumber(key.mid(7, dot - 7), &unit) ||
        key.mid(7, dot - 7).startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
      return Fail(line, QStringLiteral("expected 'Sampler<n>.<state>', not '%1'").arg(key));
    }
    if (unit > kMaxSamplerUnit) {
      return Fail(
          line, QStringLiteral("sampler unit %1 is beyond 0 to %2").arg(unit).arg(kMaxSamplerUnit));
    }
    state = FindState(kSamplerStates, std::size(kSamplerStates), key.mid(dot + 1));
    if (!state)
      return Fail(line, QStringLiteral("unknown sampler state '%1'").arg(key.mid(dot + 1)));
    setting.sampler = true;
    setting.unit = unit;
  } else {
    state = FindState(kRenderStates, std::size(kRenderStates), key);
    if (!state) return Fail(line, QStringLiteral("unknown state '%1'").arg(key));
  }
  // The message for a bad value uses the table's spelling of the state, not the one in the file.
  setting.type = state->id;
  if (!ParseValue(state->kind, value, &setting.value)) {
    return Fail(line,
                QStringLiteral("bad value '%1' for %2").arg(value, QLatin1String(state->name)));
  }
  // Settings keep the order of the file, and a state given twice leaves two entries.
  pass_.states.push_back(setting);
  return true;
}

// The closing keyword must stand alone on its line. Comments are not cut off here, so "endvertex
// // done" is copied as code and the block stays open.
bool Parser::BlockLine(const QString& raw, int line) {
  const QString trimmed = raw.trimmed();
  const bool endVertex = trimmed.compare(QLatin1String("endvertex"), Qt::CaseInsensitive) == 0;
  const bool endFragment = trimmed.compare(QLatin1String("endfragment"), Qt::CaseInsensitive) == 0;
  if (endVertex || endFragment) {
    const bool vertex = block_.stage == EffectStage::kVertex;
    if (endVertex != vertex) {
      return Fail(line,
                  QStringLiteral("'%1' closes the %2 block '%3'")
                      .arg(trimmed, QLatin1String(vertex ? "vertex" : "fragment"), block_.name));
    }
    out_->blocks.push_back(std::move(block_));
    block_ = EffectCodeBlock();
    where_ = Where::kTop;
    return true;
  }
  // In the effect file itself the line read and the line reported are the same. Inside an include
  // they part: the first counts in the included file, the second stays at the effect file's
  // #include.
  return AppendCode(raw, 0, line, 0, line, QString());
}

bool Parser::AppendCode(const QString& raw, int source, int line, int depth, int reportLine,
                        const QString& inFile) {
  static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\b\\s*(.*)$"));
  // Accepts a name in double quotes, followed at most by a "//" comment. The form with angle
  // brackets does not match and is an error.
  static const QRegularExpression includeName(QStringLiteral("^\"([^\"]*)\"\\s*(//.*)?$"));
  // Only a line whose first character after blanks is '#' can include.
  qsizetype first = 0;
  while (first < raw.size() && raw[first].isSpace()) ++first;
  const bool directive = first < raw.size() && raw[first] == QLatin1Char('#');
  const QRegularExpressionMatch match =
      directive ? includeLine.match(raw) : QRegularExpressionMatch();
  // Other directives, such as #define, are copied like ordinary code.
  if (!match.hasMatch()) {
    block_.source += raw.toUtf8();
    block_.source += '\n';
    return true;
  }
  const QString where =
      inFile.isEmpty() ? QString()
                       : QStringLiteral("%1line %2: ").arg(inFile, QString::number(line));
  const QRegularExpressionMatch name = includeName.match(match.captured(1));
  if (!name.hasMatch() || IncludeKey(name.captured(1)).isEmpty()) {
    return Fail(reportLine, QStringLiteral("%1expected '#include \"file\"'").arg(where));
  }
  if (!Include(name.captured(1), depth + 1, reportLine, where)) return false;
  block_.source +=
      "#line " + QByteArray::number(line + 1) + ' ' + QByteArray::number(source) + '\n';
  return true;
}

// Expands one file into block_, calling AppendCode for lines that may include further files, which
// in turn calls this with a greater depth. Files are told apart by IncludeKey, so the same file
// name in two folders counts as one file.
bool Parser::Include(const QString& name, int depth, int reportLine, const QString& where) {
  const QString key = IncludeKey(name);
  if (key == QLatin1String(".") || key == QLatin1String("..")) {
    return Fail(reportLine, QStringLiteral("%1bad include name \"%2\"").arg(where, name));
  }
  // Tested before the depth, so files that include each other end here and not with a nesting
  // error.
  if (blockIncludes_.contains(key)) return true;  // included once per block
  if (depth > kMaxIncludeDepth) {
    return Fail(reportLine, QStringLiteral("%1includes nested deeper than %2")
                                .arg(where, QString::number(kMaxIncludeDepth)));
  }
  QByteArray bytes;
  // The reader gets the name as written, folders included, not the key. Having no reader at all
  // gives the same error as a file that cannot be read.
  if (!includes_ || !includes_(name, &bytes)) {
    return Fail(reportLine, QStringLiteral("%1cannot open include \"%2\"").arg(where, name));
  }
  // Must come before the lines are expanded, or a file that includes itself would be opened again
  // until the depth limit.
  blockIncludes_.insert(key);
  int source = -1;
  // The list is shared by all blocks, so a file used in several keeps one number. The search
  // begins at 1 because entry 0 is not an included file.
  for (int i = 1; i < out_->sources.size(); ++i) {
    if (out_->sources[i].compare(key, Qt::CaseInsensitive) == 0) source = i;
  }
  if (source < 0) {
    out_->sources.append(key);
    source = static_cast<int>(out_->sources.size()) - 1;
  }
  const QString inFile = QStringLiteral("%1%2 ").arg(where, key);
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) {
    const int badLine = static_cast<int>(bytes.left(nul).count('\n')) + 1;
    return Fail(
        reportLine,
        QStringLiteral("%1line %2: NUL byte in the text").arg(inFile, QString::number(badLine)));
  }
  block_.source += "#line 1 " + QByteArray::number(source) + '\n';
  // The lines as EffectSplitLines cuts them. A line of plain ASCII that cannot be
  // an #include is copied as it stands; any other goes through AppendCode.
  qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  int line = 1;
  const bool endsInBreak = bytes.endsWith('\n');
  // Equality is allowed so that an empty file still gives one empty line, as EffectSplitLines
  // does.
  while (start <= bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    const bool last = end < 0;
    if (last) {
      end = bytes.size();
      // A text ending in a line break has no further line.
      if (endsInBreak && start == end && line > 1) break;
    }
    qsizetype stop = end;
    // Drops the CR of a CR LF pair; the block gets plain LF line ends.
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    const QByteArrayView text(bytes.constData() + start, stop - start);
    if (IsPlainCode(text)) {
      block_.source += text;
      block_.source += '\n';
    } else if (!AppendCode(QString::fromUtf8(text), source, line, depth, reportLine, inFile)) {
      return false;
    }
    if (last) break;
    start = end + 1;
    ++line;
  }
  return true;
}

// Checks what can only be known once the whole text is read: that nothing is left open, that there
// is a technique, and that each pass names blocks that exist. The last is why blocks may follow
// the techniques that use them.
bool Parser::Finish(int lastLine) {
  switch (where_) {
    // An unclosed block has swallowed the rest of the file as code, so the message also gives the
    // line where it was opened.
    case Where::kBlock:
      return Fail(lastLine, QStringLiteral("block '%1' (line %2) is not closed")
                                .arg(block_.name, QString::number(block_.line)));
    case Where::kTechnique:
    // An open pass is reported through the technique around it.
    case Where::kPass:
      return Fail(lastLine, QStringLiteral("technique '%1' (line %2) is not closed")
                                .arg(technique_.name, QString::number(technique_.line)));
    case Where::kTop: break;
  }
  if (out_->techniques.empty()) return Fail(lastLine, QStringLiteral("no technique"));
  for (const EffectTechniqueData& t : out_->techniques) {
    for (const EffectPassData& p : t.passes) {
      if (!out_->FindBlock(p.vertex, EffectStage::kVertex)) {
        return Fail(
            p.line,
            QStringLiteral("pass '%1' names the unknown vertex block '%2'").arg(p.name, p.vertex));
      }
      if (!out_->FindBlock(p.fragment, EffectStage::kFragment)) {
        return Fail(p.line, QStringLiteral("pass '%1' names the unknown fragment block '%2'")
                                .arg(p.name, p.fragment));
      }
    }
  }
  return true;
}

}  // namespace

// Name and stage must both match, the name with its case. The pointer leads into the blocks vector
// and is valid only until that vector changes.
const EffectCodeBlock* EffectFileData::FindBlock(const QString& name, EffectStage stage) const {
  for (const EffectCodeBlock& b : blocks) {
    if (b.stage == stage && b.name == name) return &b;
  }
  return nullptr;
}

bool ParseEffectFile(const QByteArray& text, const EffectIncludeReader& includes,
                     EffectFileData* out, QString* error) {
  // The parse fills a local object, so a caller never sees a half-read effect: on failure *out is
  // emptied, and on success *error is. Either pointer may be null.
  EffectFileData data;
  Parser parser(includes, &data);
  const bool ok = parser.Parse(text);
  if (out) *out = ok ? std::move(data) : EffectFileData();
  if (error) *error = ok ? QString() : parser.error;
  return ok;
}

// Gives the id from the table that the parser uses, or -1 for an unknown name; case is ignored.
int EffectRenderStateByName(const QString& name) {
  const StateName* s = FindState(kRenderStates, std::size(kRenderStates), name);
  return s ? static_cast<int>(s->id) : -1;
}

// The same lookup for sampler states, with the bare name: "MinFilter", not "Sampler0.MinFilter".
int EffectSamplerStateByName(const QString& name) {
  const StateName* s = FindState(kSamplerStates, std::size(kSamplerStates), name);
  return s ? static_cast<int>(s->id) : -1;
}
