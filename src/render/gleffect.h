#pragma once
// Effects on OpenGL 3.3 core.
//
// A GlEffect is an effect file (src/render/effectfile.h) compiled into GL
// programs: per pass one program, linked with the fixed vertex attribute
// locations of the vertex formats (position 0, normal 1, colours 2 and 3,
// texture coordinates 4 to 7), the samplers tex0 to tex4 on texture units
// 0 to 4 and emap on unit 5 (sampler2D) or 6 (samplerCube), and the uniform
// block "Shared" on binding point 0 (the EffectPool). A technique is valid
// when all its passes compile and link. BeginPass sets the pass's states
// and program through the state cache (HwState) and uploads the pool;
// CommitChanges uploads the pool.
//
// Every call needs the GL context current in which the factory creates the
// effects.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "render/effectpool.h"
#include "render/shader.h"

class GlEffectFactory;
class HwState;
class EffectPool;
struct EffectFileData;

// The fixed attribute locations of the vertex elements.
inline constexpr int kAttribPosition = 0;
inline constexpr int kAttribNormal = 1;
inline constexpr int kAttribColor0 = 2;
inline constexpr int kAttribColor1 = 3;
inline constexpr int kAttribTexCoord0 = 4;  // texture coordinate n at 4 + n (n = 0..3)
// The texture units of the samplers.
inline constexpr int kUnitEmap2D = 5;
inline constexpr int kUnitEmapCube = 6;

class GlEffect : public ShaderEffect {
 public:
  struct State {
    enum Kind : uint8_t { kRender, kSampler };
    Kind kind;
    uint32_t sampler;  // for sampler states
    uint32_t type;
    uint32_t value;
  };
  struct Pass {
    QString name;
    uint32_t program = 0;
    std::vector<State> states;
  };
  struct Technique {
    QString name;
    std::vector<Pass> passes;
    bool valid = false;
  };

  GlEffect(HwState* state, EffectPool* pool);
  ~GlEffect() override;

  bool SelectFirstValidTechnique(QString* name) override;
  int Begin(uint32_t flags) override;
  void BeginPass(int pass) override;
  void CommitChanges() override;
  void EndPass() override;
  void End() override;
  int PassCount() const override;
  // GL programs survive a lost context only when the context does; the
  // programs are kept (contexts are not lost on the GL device).
  void OnLostDevice() override {}
  void OnResetDevice() override {}

  const std::vector<Technique>& Techniques() const { return techniques_; }
  int SelectedTechnique() const { return selected_; }
  // The program of a pass of the selected technique (0 when none).
  uint32_t PassProgram(int pass) const;

 private:
  friend class GlEffectFactory;

  // Cuts the effect off its factory's state cache and pool (the factory is
  // going away): from then on its operations do nothing.
  void Detach();

  GlEffectFactory* factory_ = nullptr;
  HwState* state_;
  EffectPool* pool_;
  std::vector<Technique> techniques_;
  int selected_ = -1;
  int currentPass_ = -1;
};

class GlEffectFactory : public EffectFactory {
 public:
  // The state cache and pool the effects use; both must live as long as the
  // factory. Effects may outlive it (the shaders stay registered after the
  // device is gone): the factory's end makes them inert, their GL programs
  // left to the context.
  GlEffectFactory(HwState* state, EffectPool* pool);
  ~GlEffectFactory() override;

  // Parses the file (includes through the handler), compiles and links
  // every pass. Null with the messages in *errors when the file cannot be
  // parsed or no technique links; the compile and link logs of invalid
  // techniques go into *errors either way.
  std::unique_ptr<ShaderEffect> Create(const QByteArray& source, IncludeHandler& includes,
                                 QString* errors) override;
  // A copy of an effect of this factory: the same techniques and states,
  // the same programs (each kept until its last user goes); null for an
  // effect of another factory.
  std::unique_ptr<ShaderEffect> Copy(const ShaderEffect& effect) override;

  // Linked programs alive (for tests).
  int ProgramCount() const { return static_cast<int>(programs_.size()); }

 private:
  friend class GlEffect;

  // A linked program shared by every pass whose vertex and fragment texts
  // are the same (effect files that fall back to the same default, blocks
  // shared between passes), deleted when its last pass goes.
  struct CachedProgram {
    uint32_t program = 0;
    int uses = 0;
  };
  void RetainProgram(uint32_t program);
  void ReleaseProgram(uint32_t program);

  HwState* state_;
  EffectPool* pool_;
  std::vector<GlEffect*> effects_;  // the living effects it made
  std::map<QByteArray, CachedProgram> programs_;  // by vertex and fragment text
};
