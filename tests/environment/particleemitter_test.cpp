// Particle emitters: what they read of their definition, how particles are
// born, pooled, moved, faded and drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "effectfixture.h"
#include "render/rendercontext.h"

namespace {

using namespace effecttest;

// Builds emitters from short definition texts, steps them over a frame clock that the tests drive
// by hand, and reads back their getters and their live and free particle records. NewEmitter gives
// a set-up emitter, Run moves the clock and steps it, and the expected numbers then follow from
// the rate, life span and limit in the text. The emitters share one clock, so times are taken
// relative to its current value. Several tests hold pointers to particle records across frames,
// which relies on a record keeping its address while it is in use.
constexpr float kDegree = 0.017453292f;

class ParticleEmitterTest : public EffectFixture {
 protected:
  // The default facing of (1, 1, 1) leaves Vel as written, because facing scales the velocity axis
  // by axis.
  ParticleEmitter* NewEmitter(const QByteArray& text, const Point3& at = Point3(),
                              const Point3& facing = Point3(1, 1, 1)) {
    auto* emitter = New<ParticleEmitter>();
    emitter->Setup(Definition(QStringLiteral("spray"), text), at, facing);
    return emitter;
  }
  // Steps the emitter over frames of the step for the seconds.
  static void Run(ParticleEmitter& emitter, float seconds, float step = 0.1f) {
    // Ending half a step early keeps rounding in the summed time from changing the frame count:
    // 1.0 s in steps of 0.1 s sets the end at 0.95, so the loop stops after the tenth frame.
    const float end = GetElapsedTime() + seconds - step * 0.5f;
    while (GetElapsedTime() < end) {
      FrameValuesWriter::AdvanceFrame(step);
      emitter.Step();
    }
  }
};

TEST_F(ParticleEmitterTest, SetupPlacesAndAimsTheEmitter) {
  struct Case {
    const char* what;
    Point3 facing;
    Point3 velocity;
  };
  // Facing multiplies each component and does not rotate the vector: 30 x 0.7 = 21 upward, while x
  // stays 0 although the facing also points outward.
  const Case cases[] = {
      {"facing up", {0, 1, 0}, {0, 30, 0}},
      {"facing up and out", {0.7f, 0.7f, 0}, {0, 21, 0}},
      {"facing down", {0, -1, 0}, {0, -30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleEmitter* emitter =
        NewEmitter("Type=Particle\r\nPos=0,5,1\r\nVel=0,30,0\r\nAccel=0,-386,0\r\n"
                   "MaxDeltaH=30\r\nMaxDeltaP=15\r\nMinAngleVel=90\r\nMaxParticles=20\r\n",
                   Point3(10, 0, 0), c.facing);
    EXPECT_EQ(emitter->GetPosition(), Point3(10, 5, 1));
    EXPECT_NEAR(emitter->GetVelocity().x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(emitter->GetVelocity().y, c.velocity.y, 1e-4f);
    EXPECT_NEAR(emitter->GetVelocity().z, c.velocity.z, 1e-4f);
    // Unlike the velocity, the acceleration ignores the facing: it stays -386 even for the emitter
    // that faces down.
    EXPECT_EQ(emitter->GetAcceleration(), Point3(0, -386, 0));
    EXPECT_NEAR(emitter->GetMaxHeadingDeviation(), 30 * kDegree, 1e-6f);
    EXPECT_NEAR(emitter->GetMaxPitchDeviation(), 15 * kDegree, 1e-6f);
    EXPECT_EQ(emitter->GetMaxParticles(), 20);
    EXPECT_EQ(emitter->GetAlpha(), 1.0f);
  }
}

TEST_F(ParticleEmitterTest, RatesAndFrameIntervalsHaveTheirFloors) {
  struct Case {
    const char* text;
    float spawnInterval;
    float frameInterval;
  };
  // The spawn interval is one over the rate, so 20 gives 0.05 s; a zero, negative, missing or nan
  // rate gives 100 s. The frame interval is 1 s at most for a positive rate, so 0.5 gives 1 and
  // not 2, while zero or less gives a huge interval that in effect holds one picture.
  const Case cases[] = {
      {"ParticlesSec=20\r\nTexAnimFps=10\r\n", 0.05f, 0.1f},
      {"ParticlesSec=0\r\nTexAnimFps=1\r\n", 100.0f, 1.0f},
      {"ParticlesSec=-5\r\nTexAnimFps=0.5\r\n", 100.0f, 1.0f},
      {"TexAnimFps=0\r\n", 100.0f, 9999999.0f},
      {"ParticlesSec=nan\r\nTexAnimFps=-3\r\n", 100.0f, 9999999.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParticleEmitter* emitter = NewEmitter(QByteArray("Type=Particle\r\n") + c.text);
    // The tolerance is relative because the expected values run from 0.05 to 9999999.
    EXPECT_NEAR(emitter->GetSpawnInterval(), c.spawnInterval, c.spawnInterval * 1e-5f);
    EXPECT_NEAR(emitter->GetFrameInterval(), c.frameInterval, c.frameInterval * 1e-5f);
  }
}

TEST_F(ParticleEmitterTest, OneParticleIsBornPerFrameAtMost) {
  ParticleEmitter* emitter =
      NewEmitter("ParticlesSec=100\r\nMinLife=10\r\nMaxLife=10\r\nMaxParticles=1000\r\n");
  // A particle is due every 0.01 s but a frame lasts about 0.0167 s, so the frames set the pace:
  // 60 frames, 60 births. The life of 10 s and the limit of 1000 keep deaths and reuse out of the
  // count.
  Run(*emitter, 1.0f, 1.0f / 60.0f);
  EXPECT_EQ(emitter->LiveParticles().size(), 60u);
}

TEST_F(ParticleEmitterTest, AtItsLimitTheOldestGivesWay) {
  ParticleEmitter* emitter =
      NewEmitter("ParticlesSec=20\r\nMinLife=100\r\nMaxLife=100\r\nMaxParticles=5\r\n");
  // Five frames with one birth each fill the limit of 5 exactly.
  Run(*emitter, 0.5f);
  ASSERT_EQ(emitter->LiveParticles().size(), 5u);
  const ParticleEmitter::Particle* oldest = emitter->LiveParticles().front();
  const ParticleEmitter::Particle* second = emitter->LiveParticles()[1];
  // Copied now, so that the check after the next frame can show that this record was left alone.
  const float secondDeath = second->deathTime;
  Run(*emitter, 0.1f);
  ASSERT_EQ(emitter->LiveParticles().size(), 5u);
  // The oldest record was reused for the newest particle.
  EXPECT_EQ(emitter->LiveParticles().front(), second);
  EXPECT_EQ(emitter->LiveParticles().front()->deathTime, secondDeath);
  EXPECT_EQ(emitter->LiveParticles().back(), oldest);
  // The record taken from the oldest goes straight to the newest particle and never rests in the
  // free pool.
  EXPECT_EQ(emitter->FreeCount(), 0);
}

TEST_F(ParticleEmitterTest, AParticleFadesOverItsLifeAndItsRecordIsReused) {
  ParticleEmitter* emitter = NewEmitter(
      "ParticlesSec=0.4\r\nMinLife=2\r\nMaxLife=2\r\nMinSize=4\r\nMaxSize=4\r\n"
      "MinSizeVel=-10\r\nMaxSizeVel=-10\r\nMaxParticles=3\r\n");
  // The first particle comes within 2.5 s, the next 2.5 s after it.
  for (int i = 0; i < 30 && emitter->LiveParticles().empty(); ++i) Run(*emitter, 0.1f);
  ASSERT_EQ(emitter->LiveParticles().size(), 1u);
  const ParticleEmitter::Particle* p = emitter->LiveParticles().front();
  const float born = p->deathTime - 2.0f;
  EXPECT_NEAR(p->alpha, 1.0f, 1e-6f);
  // Nineteen frames reach an age of about 1.9 s, just short of the 2 s life. The next birth is 2.5
  // s after the first, so the list holds this one particle throughout.
  for (int frame = 1; frame <= 19; ++frame) {
    Run(*emitter, 0.1f);
    ASSERT_EQ(emitter->LiveParticles().size(), 1u) << frame;
    const float age = GetElapsedTime() - born;
    EXPECT_NEAR(p->alpha, 1.0f - age / 2.0f, 1e-3f) << frame;
    // Shrinking never goes below nothing.
    EXPECT_GE(p->size, 0.0f);
  }
  // From size 4 at -10 per second the size reaches zero after 0.4 s and must stay there.
  EXPECT_EQ(p->size, 0.0f);
  // This passes the age of 2 s but not the next birth at 2.5 s, so the list is empty for the
  // check.
  Run(*emitter, 0.2f);
  EXPECT_TRUE(emitter->LiveParticles().empty());
  EXPECT_EQ(emitter->FreeCount(), 1);
}

TEST_F(ParticleEmitterTest, ParticlesMoveUnderTheirAcceleration) {
  ParticleEmitter* emitter = NewEmitter(
      "Vel=0,10,0\r\nAccel=0,-10,0\r\nParticlesSec=0.4\r\nMinLife=9\r\nMaxLife=9\r\n"
      "MaxParticles=1\r\n",
      Point3(0, 100, 0), Point3(0, 1, 0));
  for (int i = 0; i < 30 && emitter->LiveParticles().empty(); ++i) Run(*emitter, 0.1f);
  ASSERT_EQ(emitter->LiveParticles().size(), 1u);
  const ParticleEmitter::Particle* p = emitter->LiveParticles().front();
  // Born up to 0.05 s along its path.
  EXPECT_GE(p->position.y, 100.0f);
  // At 10 units per second, 0.05 s of travel is at most 0.5 units.
  EXPECT_LE(p->position.y, 100.5f + 1e-4f);
  const float start = p->position.y;
  Run(*emitter, 1.0f);
  // Ten steps of 0.1 s: v = 10 - k, y grows by 0.1 x (9 + 8 + ... + 0).
  EXPECT_NEAR(p->velocity.y, 0.0f, 1e-3f);
  // The sum is 45, so y grows by 4.5. This holds only if velocity is updated before position; the
  // other order would sum 10 to 1 and give 5.5.
  EXPECT_NEAR(p->position.y, start + 4.5f, 1e-3f);
}

TEST_F(ParticleEmitterTest, TheSpreadIsTheDefinitionsDegrees) {
  ParticleEmitter* emitter = NewEmitter(
      "Vel=30,0,0\r\nMaxDeltaH=30\r\nParticlesSec=1000\r\nMinLife=100\r\nMaxLife=100\r\n"
      "MaxParticles=400\r\n",
      Point3(), Point3(1, 1, 1));
  // 400 frames with one birth each reach the limit, and a life of 100 s keeps every particle for
  // the check.
  Run(*emitter, 40.0f);
  ASSERT_EQ(emitter->LiveParticles().size(), 400u);
  float widest = 0.0f;
  for (const ParticleEmitter::Particle* p : emitter->LiveParticles()) {
    const float cosine = p->velocity.x / p->velocity.Length();
    // Rounding can push the cosine slightly past 1, where acos would return nan.
    const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    EXPECT_LE(angle, 30 * kDegree + 1e-3f);
    EXPECT_NEAR(p->velocity.Length(), 30.0f, 1e-3f);
    // About the vertical only: the directions stay level.
    EXPECT_NEAR(p->velocity.y, 0.0f, 1e-3f);
    widest = std::max(widest, angle);
  }
  // The upper bound alone would also pass with no spread at all, or with half of it; this demands
  // directions close to the full 30 degrees.
  EXPECT_GT(widest, 25 * kDegree);
}

TEST_F(ParticleEmitterTest, AnInactiveEmitterLetsItsParticlesLiveOut) {
  ParticleEmitter* emitter =
      NewEmitter("ParticlesSec=20\r\nMinLife=0.55\r\nMaxLife=0.55\r\nMaxParticles=50\r\n");
  Run(*emitter, 1.0f);
  const size_t live = emitter->LiveParticles().size();
  ASSERT_GT(live, 0u);
  emitter->SetActive(false);
  Run(*emitter, 0.1f);
  // Below live + 1 means the count may stay or fall but not grow.
  EXPECT_LT(emitter->LiveParticles().size(), live + 1);
  Run(*emitter, 1.0f);
  EXPECT_TRUE(emitter->LiveParticles().empty());
  emitter->SetActive(true);
  Run(*emitter, 0.2f);
  EXPECT_FALSE(emitter->LiveParticles().empty());
}

TEST_F(ParticleEmitterTest, LimitsFromTheFileAreSafe) {
  // No limit: nothing is born. A huge limit is not allocated ahead.
  ParticleEmitter* none = NewEmitter("ParticlesSec=50\r\nMinLife=5\r\nMaxLife=5\r\n");
  ParticleEmitter* huge =
      NewEmitter("ParticlesSec=50\r\nMinLife=5\r\nMaxLife=5\r\nMaxParticles=2000000000\r\n");
  // Both emitters share the clock, so it advances once per frame and each is stepped by hand; two
  // calls of Run would move the time twice.
  for (int i = 0; i < 30; ++i) {
    FrameValuesWriter::AdvanceFrame(0.1f);
    none->Step();
    huge->Step();
  }
  EXPECT_TRUE(none->LiveParticles().empty());
  EXPECT_EQ(none->FreeCount(), 0);
  // Live and free together are all the records made, at most one for each of the 30 frames.
  EXPECT_LE(huge->LiveParticles().size() + huge->FreeCount(), 30u);
  EXPECT_GE(huge->LiveParticles().size(), 20u);
  // Without a life span a particle lives one frame and stays a number.
  ParticleEmitter* brief = NewEmitter("ParticlesSec=50\r\nMaxParticles=4\r\n");
  for (int i = 0; i < 12; ++i) {
    FrameValuesWriter::AdvanceFrame(0.1f);
    brief->Step();
    for (const ParticleEmitter::Particle* p : brief->LiveParticles())
      EXPECT_FALSE(std::isnan(p->alpha));
  }
}

TEST_F(ParticleEmitterTest, DrawnOnlyInTheMainViewAndNotGreyed) {
  ParticleEmitter* emitter =
      NewEmitter("ParticlesSec=50\r\nMinLife=5\r\nMaxLife=5\r\nMaxParticles=4\r\n",
                 Point3(0, 0, 30));
  {
    RenderContext empty;
    emitter->Draw(&empty);
    EXPECT_EQ(empty.DeferredCount(), 0u) << "no particle yet";
  }
  Run(*emitter, 1.0f);
  ASSERT_FALSE(emitter->LiveParticles().empty());
  struct Case {
    int pass;
    bool grey;
    size_t queued;
  };
  const Case cases[] = {{RenderContext::kPassView, false, 1},
                        {RenderContext::kPassView, true, 0},
                        {RenderContext::kPassRefraction, false, 0},
                        {RenderContext::kPassReflection, false, 0},
                        {RenderContext::kPassShadow, false, 0}};
  for (const Case& c : cases) {
    // Gives each case its own number in the trace, with the grey flag as the last digit.
    SCOPED_TRACE(c.pass * 10 + c.grey);
    RenderContext context(Matrix4(), Matrix4(), c.pass);
    device_.SetGreyFlag(c.grey);
    emitter->Draw(&context);
    // The device is shared by the cases, so the flag is cleared before the queue is flushed and
    // the next case starts.
    device_.SetGreyFlag(false);
    // The emitter queues one entry for all its particles, so four live ones still count as 1.
    EXPECT_EQ(context.DeferredCount(), c.queued);
    // Drawing the queued entry puts the matrix stack back.
    context.FlushDeferred();
    EXPECT_EQ(context.MatrixStackDepth(), 1u);
  }
}

}  // namespace
