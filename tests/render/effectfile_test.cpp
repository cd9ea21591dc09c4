/*
 * Checks the effect file parser by feeding it whole texts and comparing the techniques, passes,
 * states and code blocks it returns, or the message it gives on refusal. Includes never touch the
 * disk: a map in memory answers the parser through a callback and records the names it was asked
 * for. Good texts are checked down to state values and block sources, damaged ones by a piece of
 * the error text. The last tests cover faults inside includes and the two rules that stop include
 * recursion, a depth limit and one inclusion per block.
 */
#include "render/effectfile.h"

#include <gtest/gtest.h>

#include <QMap>
#include <cstring>

#include "render/renderstates.h"

namespace {

// Includes served from a map; counts the reads.
struct FakeIncludes {
  // Keys must be in lower case and without a folder, since the reader reduces a name to that form
  // before it looks it up.
  QMap<QString, QByteArray> files;
  // The names as the parser passed them, noted before the folder is cut off, and noted for failed
  // reads too.
  QStringList asked;
  // The returned callback holds a pointer to this object, so the object must outlive each parse
  // that uses it.
  EffectIncludeReader Reader() {
    return [this](const QString& name, QByteArray* bytes) {
      asked.append(name);
      // Keeps what follows the last separator of either kind. For "..\common\light.fxh" the last
      // one is at index 9, so the name starts at 10; with no separator both searches give -1 and
      // the whole name stays.
      QString file = name.mid(std::max(name.lastIndexOf('\\'), name.lastIndexOf('/')) + 1);
      auto it = files.find(file.toLower());
      // A false return is how the parser learns that an include can't be opened; the "missing
      // include" case below relies on it.
      if (it == files.end()) return false;
      *bytes = it.value();
      return true;
    };
  }
};

// Mixes forms the parser has to accept: comments after code, "=" with and without spaces, a state
// name in lower case, hexadecimal and float values, and CRLF line ends in the second technique.
const char kGoodFile[] =
    "// An effect of two techniques.\n"
    "vertex VS   // the vertex block\n"
    "#include \"shared.fxh\"\n"
    "in vec3 inPosition;\n"
    "void main() { gl_Position = vec4(inPosition, 1.0); }\n"
    "endvertex\n"
    "\n"
    "fragment FS\n"
    "out vec4 outColor;\n"
    "void main() { outColor = vec4(1.0); }\n"
    "endfragment\n"
    "technique Fancy\n"
    "  pass First\n"
    "    VertexShader = VS\n"
    "    FragmentShader = FS\n"
    "    ZWriteEnable = False      // a comment after a state\n"
    "    SrcBlend=SrcAlpha\n"
    "    zfunc = lessequal\n"
    "    StencilMask = 0xFF\n"
    "    DepthBias = -0.5\n"
    "    Sampler5.AddressU = Clamp\n"
    "    Sampler0.MinFilter = Anisotropic\n"
    "  endpass\n"
    "  pass Second\n"
    "    VertexShader = VS\n"
    "    FragmentShader = FS\n"
    "    CullMode = None\n"
    "    StencilFail = Zero\n"
    "    SrcBlend = Zero\n"
    "  endpass\n"
    "endtechnique\n"
    "technique Plain\r\n"
    "  pass Only\r\n"
    "    VertexShader = VS\r\n"
    "    FragmentShader = FS\r\n"
    "  endpass\r\n"
    "endtechnique\r\n";

TEST(EffectFileTest, ParsesTechniquesPassesStatesAndBlocks) {
  FakeIncludes includes;
  includes.files["shared.fxh"] = "uniform float X;\n";
  EffectFileData data;
  QString error;
  ASSERT_TRUE(ParseEffectFile(kGoodFile, includes.Reader(), &data, &error)) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());

  ASSERT_EQ(data.techniques.size(), 2u);
  EXPECT_EQ(data.techniques[0].name, "Fancy");
  EXPECT_EQ(data.techniques[1].name, "Plain");
  ASSERT_EQ(data.techniques[0].passes.size(), 2u);
  const EffectPassData& first = data.techniques[0].passes[0];
  EXPECT_EQ(first.name, "First");
  EXPECT_EQ(first.vertex, "VS");
  EXPECT_EQ(first.fragment, "FS");

  // States hold 32-bit integers, so a float value is stored as its bit pattern: -0.5 becomes
  // 0xBF000000, not a converted number.
  float bias = -0.5f;
  uint32_t biasBits;
  std::memcpy(&biasBits, &bias, 4);
  struct Expected {
    bool sampler;
    uint32_t unit, type, value;
  };
  // In the order of the file. The pass has nine assignments but seven states, because the two
  // shader lines fill the pass's vertex and fragment names instead. Render states carry unit 0.
  const Expected expected[] = {
      {false, 0, kRsZWriteEnable, 0},
      {false, 0, kRsSrcBlend, kBlendSrcAlpha},
      {false, 0, kRsZFunc, kCmpLessEqual},
      {false, 0, kRsStencilMask, 0xFF},
      {false, 0, kRsDepthBias, biasBits},
      {true, 5, kSampAddressU, kAddressClamp},
      {true, 0, kSampMinFilter, kFilterAnisotropic},
  };
  ASSERT_EQ(first.states.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first.states[i].sampler, expected[i].sampler);
    EXPECT_EQ(first.states[i].unit, expected[i].unit);
    EXPECT_EQ(first.states[i].type, expected[i].type);
    EXPECT_EQ(first.states[i].value, expected[i].value);
  }
  // Names that several kinds share take the value of the state's kind.
  const EffectPassData& second = data.techniques[0].passes[1];
  ASSERT_EQ(second.states.size(), 3u);
  EXPECT_EQ(second.states[0].value, kCullNone);
  EXPECT_EQ(second.states[1].value, kStencilZero);
  EXPECT_EQ(second.states[2].value, kBlendZero);

  const EffectCodeBlock* vs = data.FindBlock("VS", EffectStage::kVertex);
  ASSERT_NE(vs, nullptr);
  // A block is found by name and stage together, so the right name with the other stage gives
  // null.
  EXPECT_EQ(data.FindBlock("VS", EffectStage::kFragment), nullptr);
  // The included text stands in the block where the directive was, and neither the directive nor
  // the closing word reaches the shader source.
  EXPECT_TRUE(vs->source.contains("uniform float X;"));
  EXPECT_TRUE(vs->source.contains("in vec3 inPosition;"));
  EXPECT_FALSE(vs->source.contains("#include"));
  EXPECT_FALSE(vs->source.contains("endvertex"));
  EXPECT_EQ(data.sources, (QStringList{QString(), "shared.fxh"}));
}

TEST(EffectFileTest, IncludesDropTheFolderNestAndComeOncePerBlock) {
  FakeIncludes includes;
  includes.files["light.fxh"] = "#include \"shared.fxh\"\nfloat Light;\n";
  includes.files["shared.fxh"] = "float Shared;\n";
  // In VS, light.fxh brings in shared.fxh first, so the direct include after it adds nothing. FS
  // is a new block with its own record of includes and gets shared.fxh again.
  const QByteArray text =
      "vertex VS\n"
      "#include \"..\\common\\light.fxh\"\n"
      "  #  include \"shared.fxh\"   // already there\n"
      "void main() {}\n"
      "endvertex\n"
      "fragment FS\n"
      "#include \"shared.fxh\"\n"
      "void main() {}\n"
      "endfragment\n"
      "technique T\n pass P\n  VertexShader = VS\n  FragmentShader = FS\n endpass\nendtechnique\n";
  EffectFileData data;
  QString error;
  ASSERT_TRUE(ParseEffectFile(text, includes.Reader(), &data, &error)) << error.toStdString();
  const QByteArray vs = data.FindBlock("VS", EffectStage::kVertex)->source;
  EXPECT_EQ(vs.count("float Shared;"), 1);
  EXPECT_EQ(vs.count("float Light;"), 1);
  EXPECT_LT(vs.indexOf("float Shared;"), vs.indexOf("float Light;"));
  EXPECT_EQ(data.FindBlock("FS", EffectStage::kFragment)->source.count("float Shared;"), 1);
  // The parser passes the name with its folder; the reader of this test is what drops it.
  EXPECT_EQ(includes.asked.first(), "..\\common\\light.fxh");
}

// The lookups return an int so that -1 can mean an unknown name.
TEST(EffectFileTest, StateNamesAreLookedUpWithoutCase) {
  EXPECT_EQ(EffectRenderStateByName("alphablendenable"), static_cast<int>(kRsAlphaBlendEnable));
  EXPECT_EQ(EffectSamplerStateByName("MAXANISOTROPY"), static_cast<int>(kSampMaxAnisotropy));
  EXPECT_EQ(EffectRenderStateByName("Nonsense"), -1);
}

// Damaged inputs: every one is refused with a message naming the fault.
TEST(EffectFileTest, DamagedInputsAreRefusedWithClearErrors) {
  const QByteArray pass = "VertexShader = VS\nFragmentShader = FS\n";
  const QByteArray blocks =
      "vertex VS\nvoid main() {}\nendvertex\nfragment FS\nvoid main() {}\nendfragment\n";
  // The body must be empty or end with a line break, or "endpass" would run into its last
  // statement.
  auto technique = [&](const QByteArray& body) {
    return blocks + "technique T\npass P\n" + body + "endpass\nendtechnique\n";
  };
  struct Case {
    const char* what;
    QByteArray text;
    const char* message;  // a part of the error
  };
  // Most cases spoil one thing in an otherwise sound text. "technique t" after "technique T"
  // counts as a duplicate, so case doesn't tell names apart. 4294967296 is 2^32, one more than 32
  // bits can hold. The NUL case passes its length of 12, as a QByteArray made from a plain literal
  // would end at the NUL.
  const Case cases[] = {
      {"empty text", "", "no technique"},
      {"comments only", "// nothing\n\n", "no technique"},
      {"unknown keyword", "shader X\n", "line 1: unexpected 'shader'"},
      {"block without name", "vertex\n", "line 1: expected 'vertex <name>'"},
      {"bad block name", "fragment 9lives\n", "expected 'fragment <name>'"},
      {"unclosed block", "vertex VS\nvoid main() {}\n", "block 'VS' (line 1) is not closed"},
      {"wrong end word", "vertex VS\nendfragment\n", "line 2: 'endfragment' closes the vertex"},
      {"block twice", blocks + "vertex VS\nendvertex\n", "vertex block 'VS' is defined twice"},
      {"technique without pass", blocks + "technique T\nendtechnique\n", "has no pass"},
      {"unclosed technique", blocks + "technique T\npass P\n" + pass, "technique 'T' (line 7)"},
      {"technique twice", technique(pass) + "technique t\n", "technique 't' is defined twice"},
      {"pass without programs", technique(""), "needs a VertexShader and a FragmentShader"},
      {"unknown vertex block",
       blocks + "technique T\npass P\nVertexShader = XX\n"
                "FragmentShader = FS\nendpass\nendtechnique\n",
       "unknown vertex block 'XX'"},
      {"block of the wrong kind",
       blocks + "technique T\npass P\nVertexShader = FS\n"
                "FragmentShader = FS\nendpass\nendtechnique\n",
       "unknown vertex block 'FS'"},
      {"program given twice", technique(pass + "VertexShader = VS\n"),
       "VertexShader is given twice"},
      {"unknown state", technique(pass + "ZWrite = True\n"), "unknown state 'ZWrite'"},
      {"unknown sampler state", technique(pass + "Sampler0.Wrap = 1\n"), "unknown sampler state"},
      {"sampler unit too high", technique(pass + "Sampler8.AddressU = Wrap\n"), "sampler unit 8"},
      {"sampler without unit", technique(pass + "Sampler.AddressU = Wrap\n"), "Sampler<n>"},
      {"value of another kind", technique(pass + "ZFunc = SrcAlpha\n"), "bad value 'SrcAlpha'"},
      {"number too large", technique(pass + "StencilRef = 4294967296\n"), "bad value"},
      {"negative number", technique(pass + "StencilRef = -1\n"), "bad value"},
      {"float where a name belongs", technique(pass + "CullMode = 1.5\n"), "bad value"},
      {"missing value", technique(pass + "ZEnable =\n"), "expected '<state> = <value>'"},
      {"two values", technique(pass + "ZEnable = True False\n"), "expected '<state> = <value>'"},
      {"statement without =", technique(pass + "ZEnable True\n"), "expected '<state> = <value>'"},
      {"NUL byte", QByteArray("vertex VS\n\0\n", 12), "line 2: NUL byte"},
      {"missing include", "vertex VS\n#include \"nothere.fxh\"\n", "cannot open include"},
      {"include without quotes", "vertex VS\n#include shared.fxh\n", "expected '#include"},
      {"include of a folder", "vertex VS\n#include \"..\"\n", "bad include name"},
      {"include of nothing", "vertex VS\n#include \"dir\\\"\n", "expected '#include"},
  };
  FakeIncludes includes;
  includes.files["shared.fxh"] = "float X;\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectFileData data;
    data.sources.append("stale");
    QString error;
    EXPECT_FALSE(ParseEffectFile(c.text, includes.Reader(), &data, &error));
    EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    // A refusal leaves no partial result, even where sound blocks were read before the fault, as
    // in "pass without programs".
    EXPECT_TRUE(data.techniques.empty());
    EXPECT_TRUE(data.blocks.empty());
  }
}

TEST(EffectFileTest, FaultsInsideIncludesNameTheFileAndTheIncludingLine) {
  FakeIncludes includes;
  includes.files["a.fxh"] = "float A;\n#include \"b.fxh\"\n";
  includes.files["b.fxh"] = "#include <c.fxh>\n";
  EffectFileData data;
  QString error;
  EXPECT_FALSE(
      ParseEffectFile("vertex VS\n\n#include \"a.fxh\"\n", includes.Reader(), &data, &error));
  EXPECT_TRUE(error.startsWith("line 3: a.fxh line 2: b.fxh line 1:")) << error.toStdString();
}

TEST(EffectFileTest, IncludesNestedTooDeeplyStop) {
  // A chain of 20 distinct files, each including the next.
  FakeIncludes includes;
  // The names all differ, so the once-per-block rule can't end the chain early, and f20.fxh
  // exists, so the failure comes from the depth and not from a missing file.
  for (int i = 0; i < 20; ++i) {
    includes.files[QStringLiteral("f%1.fxh").arg(i)] =
        QStringLiteral("#include \"f%1.fxh\"\n").arg(i + 1).toUtf8();
  }
  includes.files["f20.fxh"] = "float End;\n";
  EffectFileData data;
  QString error;
  EXPECT_FALSE(
      ParseEffectFile("vertex VS\n#include \"f0.fxh\"\n", includes.Reader(), &data, &error));
  EXPECT_TRUE(error.contains("nested deeper than 16")) << error.toStdString();

  // A file that includes itself is cut by the once-per-block rule.
  includes.files["self.fxh"] = "#include \"self.fxh\"\nfloat S;\n";
  // The file has to count as included before its own text is expanded; otherwise the inner
  // directive would recurse until the depth limit refused it.
  const QByteArray text =
      "vertex VS\n#include \"self.fxh\"\nendvertex\nfragment FS\nendfragment\n"
      "technique T\npass P\nVertexShader = VS\nFragmentShader = FS\nendpass\nendtechnique\n";
  ASSERT_TRUE(ParseEffectFile(text, includes.Reader(), &data, &error)) << error.toStdString();
  EXPECT_EQ(data.FindBlock("VS", EffectStage::kVertex)->source.count("float S;"), 1);
}

}  // namespace
