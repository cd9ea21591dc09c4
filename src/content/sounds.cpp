// The sounds of the walkthrough, synthesised: the ambient beds of the six
// times of day (data/sound/ambient/, played as plain looping sounds, so
// they may be stereo) and the running-water and splash sounds that water
// features place in 3-D (data/sound/, mono, as 3-D sounds must be), with
// the two effect definitions that name them (data/effect/).
//
// Every sound is a loop of a few seconds at 22050 samples per second, 16-bit
// PCM. Loops are made seamless by building them around a circle: noise is
// filtered twice round the same loop of random values (the second round,
// whose filters already carry the state of the loop's end, is kept), slow
// swells complete whole cycles within the loop, and every event (a chirp, a
// croak, a chime, a bubble) that runs past the end continues at the start.
// The last sample therefore flows into the first as any two neighbours do.
// Fixed seeds make the same bytes on every run.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "content/contentgen.h"
#include "content/defaults_parts.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// Partials above this are left out: they would fold back below the
// Nyquist frequency (11025 Hz).
constexpr double kHighestPartial = 10000.0;

using Track = std::vector<double>;

struct Stereo {
  Track left;
  Track right;
};

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

double White(ContentRandom& random) { return random.NextDouble() * 2.0 - 1.0; }

double Between(ContentRandom& random, double low, double high) {
  return low + (high - low) * random.NextDouble();
}

// A state-variable filter (trapezoidal form: stable at every cutoff below
// the Nyquist frequency), with low-, band- and high-pass outputs.
class Filter {
 public:
  struct Out {
    double low;
    double band;
    double high;
  };

  Filter(double cutoff, double q) { Set(cutoff, q); }

  void Set(double cutoff, double q) {
    const double g = std::tan(kPi * std::min(cutoff, 0.45 * kRate) / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }

  Out Run(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, x - k_ * v1 - v2};
  }

 private:
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

// Noise shaped into a loop of n samples: `shape` (sample index, white
// value) → output is called twice round the same white noise, and only the
// second round is kept, so the filters' state at the end of the loop is the
// state its start was made with. Time-varying shapes must depend on the
// index alone.
Track LoopedNoise(int n, uint64_t seed, const std::function<double(int, double)>& shape) {
  ContentRandom random(seed);
  Track white(static_cast<size_t>(n));
  for (double& value : white) value = White(random);
  Track out(static_cast<size_t>(n));
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < n; ++i) {
      const double y = shape(i, white[static_cast<size_t>(i)]);
      if (round == 1) out[static_cast<size_t>(i)] = y;
    }
  return out;
}

// A slow swell between 0 and 1 over a loop of n samples: a few sines that
// complete 1, 2 and 3 whole cycles in the loop, with random phases.
Track Swell(int n, uint64_t seed) {
  ContentRandom random(seed);
  const double phases[3] = {Between(random, 0, 2 * kPi), Between(random, 0, 2 * kPi),
                            Between(random, 0, 2 * kPi)};
  Track out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * i / n;
    const double v = 0.5 * std::sin(t + phases[0]) + 0.3 * std::sin(2 * t + phases[1]) +
                     0.2 * std::sin(3 * t + phases[2]);
    out[static_cast<size_t>(i)] = 0.5 + 0.5 * v;
  }
  return out;
}

// Adds the event into the loop from sample `start` on, wrapping past the
// end to the start.
void AddWrapped(Track& loop, int start, const Track& event, double gain) {
  const int n = static_cast<int>(loop.size());
  for (size_t i = 0; i < event.size(); ++i) {
    const int at = ((start + static_cast<int>(i)) % n + n) % n;
    loop[static_cast<size_t>(at)] += gain * event[i];
  }
}

// The event into both channels, placed by `pan` (-1 left .. 1 right) at
// constant power.
void AddPanned(Stereo& loop, int start, const Track& event, double gain, double pan) {
  const double angle = (pan + 1.0) * kPi / 4.0;
  AddWrapped(loop.left, start, event, gain * std::cos(angle));
  AddWrapped(loop.right, start, event, gain * std::sin(angle));
}

void AddTrack(Track& into, const Track& from, double gain) {
  for (size_t i = 0; i < into.size() && i < from.size(); ++i) into[i] += gain * from[i];
}

void RemoveOffset(Track& track) {
  double sum = 0.0;
  for (double v : track) sum += v;
  const double mean = sum / static_cast<double>(std::max<size_t>(track.size(), 1));
  for (double& v : track) v -= mean;
}

// Scales the channels together to the peak (a fraction of full scale) and
// rounds them to 16-bit samples.
std::vector<std::vector<int16_t>> ToPcm(std::vector<Track> channels, double peak) {
  double largest = 1e-9;
  for (Track& channel : channels) {
    RemoveOffset(channel);
    for (double v : channel) largest = std::max(largest, std::abs(v));
  }
  const double scale = peak * 32767.0 / largest;
  std::vector<std::vector<int16_t>> out;
  for (const Track& channel : channels) {
    std::vector<int16_t> pcm(channel.size());
    for (size_t i = 0; i < channel.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(channel[i] * scale, -32767.0, 32767.0)));
    out.push_back(std::move(pcm));
  }
  return out;
}

// A RIFF/WAVE file of 16-bit PCM stereo samples, interleaved left, right.
QByteArray WriteWaveStereo16(const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                             int sampleRate) {
  const size_t frames = std::min(left.size(), right.size());
  std::vector<int16_t> interleaved(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    interleaved[2 * i] = left[i];
    interleaved[2 * i + 1] = right[i];
  }
  return WriteWave16(interleaved, 2, sampleRate);
}

// ---- Beds: wind, air and insects.

// Wind: deep noise whose brightness and strength follow gusts.
Track Wind(int n, uint64_t seed, double strength) {
  const Track gust = Swell(n, seed + 1);
  Filter low(300.0, 0.7), body(600.0, 0.9);
  return LoopedNoise(n, seed, [&, last = 0.0](int i, double x) mutable {
    const double g = gust[static_cast<size_t>(i)];
    if (i % 32 == 0) body.Set(350.0 + 900.0 * g * strength, 1.2);
    last = 0.98 * last + 0.02 * x;  // a brown-tinted source
    const double rumble = low.Run(last * 4.0).low;
    return (0.25 + 0.75 * g) * strength * (rumble + 0.5 * body.Run(x).band);
  });
}

// Leaves and grass stirred by the wind: bright rustle that swells with the
// same gusts.
Track Rustle(int n, uint64_t seed, uint64_t gustSeed) {
  const Track gust = Swell(n, gustSeed);
  Filter band(2600.0, 0.8);
  return LoopedNoise(n, seed, [&](int i, double x) {
    const double g = gust[static_cast<size_t>(i)];
    return g * g * band.Run(x).band;
  });
}

// Cicadas in the heat: a band of noise near 4.5 kHz chopped at about 140
// pulses a second, swelling up and away once in the loop.
Track Cicadas(int n, uint64_t seed) {
  const Track swell = Swell(n, seed + 1);
  Filter band(4500.0, 4.0);
  const double rate = 140.0;
  return LoopedNoise(n, seed, [&](int i, double x) {
    const double pulse = std::pow(std::abs(std::sin(kPi * rate * i / kRate)), 4.0);
    const double s = swell[static_cast<size_t>(i)];
    return s * s * pulse * band.Run(x).band;
  });
}

// Quiet open air: soft, dark noise.
Track Air(int n, uint64_t seed) {
  Filter low(900.0, 0.6);
  return LoopedNoise(n, seed, [&](int, double x) { return low.Run(x).low; });
}

// ---- Events: birds, chimes, frogs, crickets.

// One note of a bird: a pure tone gliding from f0 to f1, with an optional
// trill, a smooth rise and fall and a faint second harmonic.
Track BirdNote(double seconds, double f0, double f1, double trillRate = 0.0,
               double trillDepth = 0.0) {
  const int n = std::max(Samples(seconds), 8);
  Track out(static_cast<size_t>(n));
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / n;
    const double t = static_cast<double>(i) / kRate;
    // Rises quickly, falls more slowly.
    const double envelope = std::pow(std::sin(kPi * std::pow(u, 0.6)), 2.0);
    const double f = f0 + (f1 - f0) * u + trillDepth * std::sin(2 * kPi * trillRate * t);
    phase += 2 * kPi * f / kRate;
    double v = std::sin(phase);
    if (2 * std::max(f0, f1) < kHighestPartial) v += 0.12 * std::sin(2 * phase);
    out[static_cast<size_t>(i)] = envelope * v;
  }
  return out;
}

// The phrase of a bird of one of five kinds, its pitch varied a little.
Track BirdPhrase(int kind, ContentRandom& random) {
  std::vector<std::pair<double, Track>> notes;  // start (s), note
  const double pitch = Between(random, 0.92, 1.08);
  double at = 0.0;
  switch (kind) {
    case 0: {  // a warble: quick notes stepping down
      const int count = random.NextInt(6, 10);
      double f = 4800.0 * pitch;
      for (int k = 0; k < count; ++k) {
        const double length = Between(random, 0.04, 0.07);
        notes.push_back({at, BirdNote(length, f, f - 600.0 * pitch)});
        at += length + Between(random, 0.02, 0.04);
        f -= Between(random, 80.0, 200.0);
      }
      break;
    }
    case 1: {  // a clear whistle: "tee-oo"
      notes.push_back({0.0, BirdNote(0.28, 2600.0 * pitch, 3000.0 * pitch, 6.0, 30.0)});
      notes.push_back({0.36, BirdNote(0.34, 3000.0 * pitch, 2200.0 * pitch, 6.0, 30.0)});
      break;
    }
    case 2: {  // a trill of the same short note
      const int count = random.NextInt(10, 18);
      for (int k = 0; k < count; ++k) {
        notes.push_back({at, BirdNote(0.025, 5200.0 * pitch, 4400.0 * pitch)});
        at += 0.05;
      }
      break;
    }
    case 3: {  // chirps
      const int count = random.NextInt(2, 4);
      for (int k = 0; k < count; ++k) {
        notes.push_back({at, BirdNote(0.05, 3300.0 * pitch, 4000.0 * pitch)});
        notes.push_back({at + 0.045, BirdNote(0.06, 4000.0 * pitch, 2900.0 * pitch)});
        at += Between(random, 0.18, 0.26);
      }
      break;
    }
    default: {  // a low coo
      const double lengths[3] = {0.3, 0.55, 0.35};
      for (double length : lengths) {
        notes.push_back({at, BirdNote(length, 500.0 * pitch, 540.0 * pitch, 4.0, 8.0)});
        at += length + 0.12;
      }
      break;
    }
  }
  double end = 0.0;
  for (const auto& [start, note] : notes)
    end = std::max(end, start + static_cast<double>(note.size()) / kRate);
  Track phrase(static_cast<size_t>(Samples(end) + 1));
  for (const auto& [start, note] : notes) {
    const size_t offset = static_cast<size_t>(Samples(start));
    for (size_t i = 0; i < note.size() && offset + i < phrase.size(); ++i)
      phrase[offset + i] += note[i];
  }
  return phrase;
}

struct Bird {
  int kind;
  double pan;
  double gain;  // nearer birds are louder
  int phrases;  // how many times it sings in the loop
};

// The birds sing their phrases at random moments of the loop.
void AddBirds(Stereo& loop, const std::vector<Bird>& birds, uint64_t seed) {
  ContentRandom random(seed);
  const int n = static_cast<int>(loop.left.size());
  for (const Bird& bird : birds)
    for (int k = 0; k < bird.phrases; ++k) {
      const Track phrase = BirdPhrase(bird.kind, random);
      // Spread over the loop: one slot each, a random place in it.
      const int slot = n / bird.phrases;
      const int start = k * slot + random.NextInt(0, std::max(slot - 1, 0));
      AddPanned(loop, start, phrase, bird.gain * Between(random, 0.7, 1.0), bird.pan);
    }
}

// A struck metal tube: partials in the ratios of a free bar, the higher
// ones dying sooner.
Track Chime(double fundamental, double seconds) {
  static const double kRatios[4] = {1.0, 2.756, 5.404, 8.933};
  static const double kLevels[4] = {1.0, 0.5, 0.25, 0.12};
  static const double kDecays[4] = {1.0, 0.45, 0.22, 0.12};  // fractions of the ring time
  const int n = Samples(seconds);
  Track out(static_cast<size_t>(n));
  const int attack = Samples(0.002);
  for (int p = 0; p < 4; ++p) {
    const double f = fundamental * kRatios[p];
    if (f >= kHighestPartial) break;
    const double tau = seconds * kDecays[p] / 4.0;
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      double envelope = kLevels[p] * std::exp(-t / tau);
      if (i < attack) envelope *= static_cast<double>(i) / attack;
      out[static_cast<size_t>(i)] += envelope * std::sin(2 * kPi * f * t);
    }
  }
  // The last moments fade to nothing, so the ring ends without a step.
  const int fade = Samples(0.05);
  for (int i = 0; i < fade && i < n; ++i)
    out[static_cast<size_t>(n - 1 - i)] *= static_cast<double>(i) / fade;
  return out;
}

// Chimes struck by the wind: more strikes where the gusts are strong.
void AddChimes(Stereo& loop, const std::vector<double>& notes, int strikes, double gain,
               uint64_t seed, uint64_t gustSeed) {
  ContentRandom random(seed);
  const int n = static_cast<int>(loop.left.size());
  const Track gust = Swell(n, gustSeed);
  int placed = 0;
  for (int tries = 0; placed < strikes && tries < strikes * 50; ++tries) {
    const int start = random.NextInt(0, n - 1);
    if (random.NextDouble() > gust[static_cast<size_t>(start)]) continue;
    const double note = notes[static_cast<size_t>(random.NextInt(0, int(notes.size()) - 1))];
    AddPanned(loop, start, Chime(note, 2.5), gain * Between(random, 0.4, 1.0),
              Between(random, -0.5, 0.5));
    ++placed;
  }
}

// A frog's croak: a train of pulses, each a short ring of the throat's
// resonance, under a rise and fall.
Track Croak(double seconds, double pulseRate, double resonance) {
  const int n = Samples(seconds);
  Track out(static_cast<size_t>(n));
  const int period = std::max(Samples(1.0 / pulseRate), 1);
  const double tau = 0.35 / pulseRate;
  for (int i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / n;
    const double t = static_cast<double>(i % period) / kRate;
    const double ring = std::exp(-t / tau) * (std::sin(2 * kPi * resonance * t) +
                                              0.3 * std::sin(2 * kPi * 2.3 * resonance * t));
    out[static_cast<size_t>(i)] = std::sin(kPi * u) * ring;
  }
  return out;
}

// A cricket's chirp: three pulses of a high pure tone.
Track CricketChirp(double carrier) {
  const int pulse = Samples(0.018), gap = Samples(0.014);
  Track out(static_cast<size_t>(3 * pulse + 2 * gap));
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < pulse; ++i) {
      const double envelope = std::pow(std::sin(kPi * i / pulse), 2.0);
      const int at = p * (pulse + gap) + i;
      out[static_cast<size_t>(at)] = envelope * std::sin(2 * kPi * carrier * at / kRate);
    }
  return out;
}

// ---- The water sounds.

// A bubble: a tone whose pitch rises as it dies away.
Track Bubble(double frequency, double seconds) {
  const int n = std::max(Samples(seconds), 8);
  Track out(static_cast<size_t>(n));
  const double tau = seconds / 4.0;
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = static_cast<double>(i) / n;
    phase += 2 * kPi * frequency * (1.0 + 0.6 * u) / kRate;
    const double attack = std::min(1.0, i / 20.0);
    out[static_cast<size_t>(i)] = attack * std::exp(-t / tau) * (1.0 - u) * std::sin(phase);
  }
  return out;
}

void AddBubbles(Track& loop, double perSecond, double lowHz, double highHz, double gain,
                uint64_t seed) {
  ContentRandom random(seed);
  const int n = static_cast<int>(loop.size());
  const int count = static_cast<int>(perSecond * n / kRate);
  for (int k = 0; k < count; ++k) {
    const double f = lowHz * std::pow(highHz / lowHz, random.NextDouble());
    const double level = Between(random, 0.2, 1.0) * std::sqrt(lowHz / f);
    AddWrapped(loop, random.NextInt(0, n - 1), Bubble(f, Between(random, 0.015, 0.06)),
               gain * level);
  }
}

// Water running over stones into a basin: a low roar, a hiss and bubbles.
Track RunningWater(int n) {
  Filter low(450.0, 0.7), hiss(2500.0, 0.8);
  Track water = LoopedNoise(n, 0x5A7E001, [&](int, double x) {
    return low.Run(x).low + 0.35 * hiss.Run(x).band;
  });
  AddBubbles(water, 70.0, 500.0, 2500.0, 0.6, 0x5A7E002);
  return water;
}

// A jet of water landing: bright noise in short bursts, over a steady hiss,
// with many small bubbles.
Track Splash(int n) {
  Filter bright(3000.0, 0.6), body(900.0, 0.7);
  Track water = LoopedNoise(n, 0x5A7E101, [&](int, double x) {
    return 0.5 * bright.Run(x).band + 0.4 * body.Run(x).band;
  });
  ContentRandom random(0x5A7E102);
  const int bursts = static_cast<int>(25.0 * n / kRate);
  for (int k = 0; k < bursts; ++k) {
    const int length = Samples(Between(random, 0.02, 0.08));
    Filter shape(Between(random, 1500.0, 5000.0), 0.7);
    Track burst(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
      const double envelope = std::min(1.0, i / 30.0) * std::exp(-4.0 * i / length) *
                              (1.0 - static_cast<double>(i) / length);
      burst[static_cast<size_t>(i)] = envelope * shape.Run(White(random)).band;
    }
    AddWrapped(water, random.NextInt(0, n - 1), burst, Between(random, 0.8, 2.0));
  }
  AddBubbles(water, 140.0, 900.0, 4000.0, 0.5, 0x5A7E103);
  return water;
}

// ---- The ambient beds of the times of day.

constexpr double kAmbientSeconds = 6.0;
constexpr double kAmbientPeak = 0.5;
constexpr double kEffectPeak = 0.7;

Stereo NewLoop() {
  const size_t n = static_cast<size_t>(Samples(kAmbientSeconds));
  return {Track(n, 0.0), Track(n, 0.0)};
}

// Sunrise and morning: a chorus of birds over still air.
Stereo MorningBirds() {
  Stereo loop = NewLoop();
  const int n = static_cast<int>(loop.left.size());
  AddTrack(loop.left, Air(n, 0xB1D0001), 0.15);
  AddTrack(loop.right, Air(n, 0xB1D0002), 0.15);
  AddBirds(loop,
           {{0, -0.6, 0.5, 2}, {1, 0.4, 0.6, 2}, {2, 0.8, 0.3, 2}, {3, -0.2, 0.45, 3},
            {0, 0.6, 0.25, 1}, {3, -0.9, 0.2, 2}},
           0xB1D0003);
  return loop;
}

// Noon in the country: wind over grass, cicadas and a far bird or two.
Stereo Country() {
  Stereo loop = NewLoop();
  const int n = static_cast<int>(loop.left.size());
  constexpr uint64_t kGust = 0xC0A0010;
  AddTrack(loop.left, Wind(n, kGust, 0.6), 1.0);
  AddTrack(loop.right, Wind(n, kGust + 100, 0.6), 1.0);
  AddTrack(loop.left, Rustle(n, 0xC0A0001, kGust + 1), 0.25);
  AddTrack(loop.right, Rustle(n, 0xC0A0002, kGust + 1), 0.25);
  const Track cicadas = Cicadas(n, 0xC0A0003);
  AddTrack(loop.left, cicadas, 0.12);
  AddTrack(loop.right, cicadas, 0.08);
  AddBirds(loop, {{4, 0.5, 0.2, 1}, {1, -0.7, 0.12, 1}}, 0xC0A0004);
  return loop;
}

// Afternoon: a breeze and a small bell that rings in it.
Stereo WindBell() {
  Stereo loop = NewLoop();
  const int n = static_cast<int>(loop.left.size());
  constexpr uint64_t kGust = 0x3E11010;
  AddTrack(loop.left, Wind(n, kGust, 1.0), 1.0);
  AddTrack(loop.right, Wind(n, kGust + 100, 1.0), 1.0);
  AddTrack(loop.left, Rustle(n, 0x3E11001, kGust + 1), 0.2);
  AddTrack(loop.right, Rustle(n, 0x3E11002, kGust + 1), 0.2);
  AddChimes(loop, {2093.0, 2349.0}, 5, 0.35, 0x3E11003, kGust + 1);
  return loop;
}

// Sunset: birds settling and wind chimes.
Stereo BirdChimes() {
  Stereo loop = NewLoop();
  const int n = static_cast<int>(loop.left.size());
  constexpr uint64_t kGust = 0xB1C0010;
  AddTrack(loop.left, Wind(n, kGust, 0.5), 0.6);
  AddTrack(loop.right, Wind(n, kGust + 100, 0.5), 0.6);
  AddChimes(loop, {880.0, 988.0, 1109.0, 1319.0, 1480.0}, 7, 0.3, 0xB1C0001, kGust + 1);
  AddBirds(loop, {{1, -0.5, 0.35, 2}, {3, 0.6, 0.3, 2}, {4, -0.1, 0.25, 1}}, 0xB1C0002);
  return loop;
}

// Evening: frogs by the water and crickets in the grass.
Stereo Frogs() {
  Stereo loop = NewLoop();
  const int n = static_cast<int>(loop.left.size());
  AddTrack(loop.left, Air(n, 0xF0C0001), 0.08);
  AddTrack(loop.right, Air(n, 0xF0C0002), 0.08);
  ContentRandom random(0xF0C0003);
  struct Frog {
    double pan, gain, length, pulseRate, resonance;
    int croaks;
  };
  const Frog frogs[] = {{-0.4, 0.6, 0.45, 90.0, 220.0, 3},
                        {0.5, 0.4, 0.12, 60.0, 1700.0, 10},
                        {-0.8, 0.3, 0.1, 55.0, 2100.0, 8}};
  for (const Frog& frog : frogs) {
    const int slot = n / frog.croaks;
    for (int k = 0; k < frog.croaks; ++k) {
      const int start = k * slot + random.NextInt(0, slot / 2);
      const Track croak = Croak(frog.length * Between(random, 0.85, 1.15), frog.pulseRate,
                                frog.resonance * Between(random, 0.97, 1.03));
      AddPanned(loop, start, croak, frog.gain, frog.pan);
      // Tree frogs call in pairs.
      if (frog.length < 0.2)
        AddPanned(loop, start + static_cast<int>(croak.size()) + Samples(0.06), croak,
                  frog.gain * 0.8, frog.pan);
    }
  }
  struct Cricket {
    double pan, gain, carrier, interval;
  };
  const Cricket crickets[] = {{0.7, 0.12, 4600.0, 0.5}, {-0.3, 0.08, 4200.0, 0.6}};
  for (const Cricket& cricket : crickets) {
    const Track chirp = CricketChirp(cricket.carrier);
    // A whole number of chirps in the loop keeps the rhythm across it.
    const int count = static_cast<int>(std::lround(kAmbientSeconds / cricket.interval));
    for (int k = 0; k < count; ++k)
      AddPanned(loop, k * n / count + random.NextInt(0, Samples(0.01)), chirp, cricket.gain,
                cricket.pan);
  }
  return loop;
}

void WriteStereo(ContentWriter& out, const QString& relative, const Stereo& loop) {
  const auto pcm = ToPcm({loop.left, loop.right}, kAmbientPeak);
  out.WriteFile(relative, WriteWaveStereo16(pcm[0], pcm[1], kRate));
}

void WriteMono(ContentWriter& out, const QString& relative, const Track& loop) {
  const auto pcm = ToPcm({loop}, kEffectPeak);
  out.WriteFile(relative, WriteWaveMono16(pcm[0], kRate));
}

// An effect definition (8-bit text, one key=value a line) for a looping
// sound placed in 3-D.
QByteArray SoundDefinition(const char* comment, const char* path, int minDist, int maxDist) {
  QByteArray text;
  text += "// ";
  text += comment;
  text += "\r\nType=Sound\r\nPath=";
  text += path;
  text += "\r\nMinDist=" + QByteArray::number(minDist);
  text += "\r\nMaxDist=" + QByteArray::number(maxDist);
  text += "\r\nVolume=100\r\nLoop=1\r\n";
  return text;
}

}  // namespace

void GenerateSounds(ContentWriter& out) {
  // The ambient sounds of the times of day (played as plain sounds).
  WriteStereo(out, QStringLiteral("sound/ambient/morning birds.wav"), MorningBirds());
  WriteStereo(out, QStringLiteral("sound/ambient/country.wav"), Country());
  WriteStereo(out, QStringLiteral("sound/ambient/wind bell.wav"), WindBell());
  WriteStereo(out, QStringLiteral("sound/ambient/bird chimes.wav"), BirdChimes());
  WriteStereo(out, QStringLiteral("sound/ambient/frogs.wav"), Frogs());

  // The water sounds placed in 3-D by fountains, waterfalls, sprinklers and
  // jumping jets: mono.
  WriteMono(out, QStringLiteral("sound/waterfall_slow.wav"), RunningWater(Samples(4.0)));
  WriteMono(out, QStringLiteral("sound/jumpingjet_splash.wav"), Splash(Samples(3.0)));
  // Distances in inches: full strength within a few feet, gone at a few
  // hundred. The splash loops too: the jet turns its volume up and down.
  out.WriteFile(QStringLiteral("effect/sound_waterfall_slow.txt"),
                SoundDefinition("Running water of fountains, waterfalls and sprinklers.",
                                "data\\sound\\waterfall_slow.wav", 72, 3600));
  out.WriteFile(QStringLiteral("effect/sound_jumpingjet_splash.txt"),
                SoundDefinition("A jumping jet's water landing.",
                                "data\\sound\\jumpingjet_splash.wav", 48, 2400));
}
