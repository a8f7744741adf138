#include "scenes/clip_sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/audio/synth.h"

namespace brakmoor {
namespace {

using namespace synth;
using Pcm = std::vector<float>;

// --- Weapons and blasts

struct ShotSound {
  float crack;     // low-pass cutoff of the crack's noise, Hz
  float decay;     // seconds
  float thump;     // start pitch of the body, Hz
  float tail;      // seconds of the echo after the crack
  std::uint32_t seed;
};

// One shot into `s` from sample `at`: a sharp noise crack, a falling thump and a low echo.
void AddShot(Pcm& s, std::size_t at, const ShotSound& k) {
  Noise noise(k.seed);
  LowPass crack(k.crack), echo(700);
  float phase = 0;
  const std::size_t n = std::min(s.size() - std::min(at, s.size()), Samples(k.decay * 3 + k.tail));
  for (std::size_t i = 0; i < n; ++i) {
    const float t = Seconds(i);
    const float w = noise();
    const float body = Sine(phase) * Percussive(t, 0.001f, k.decay * 0.8f);
    phase += k.thump * std::exp(-t * 18) / kSampleRate;
    s[at + i] += crack(w) * Percussive(t, 0.0005f, k.decay) * 1.4f + body * 0.9f +
                 echo(w) * Percussive(t, 0.01f, k.tail) * 0.35f;
  }
}

Pcm Shot(float length, const ShotSound& k) {
  Pcm s(Samples(length));
  AddShot(s, 0, k);
  Normalize(s, 0.9f);
  return s;
}

// Automatic fire that loops without a seam: `rate` shots a second over the whole clip.
Pcm Burst(float length, float rate, ShotSound k) {
  Pcm s(Samples(length));
  const int shots = std::max(1, static_cast<int>(std::lround(length * rate)));
  for (int i = 0; i < shots; ++i) {
    k.seed += 17;
    AddShot(s, s.size() * static_cast<std::size_t>(i) / static_cast<std::size_t>(shots), k);
  }
  Normalize(s, 0.9f);
  return s;
}

Pcm Explosion(float length, float cutoff, float rumble, std::uint32_t seed) {
  Pcm s(Samples(length));
  Noise noise(seed);
  LowPass blast(cutoff), low(rumble), sweep(cutoff);
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = Seconds(i);
    sweep.SetCutoff(cutoff * std::exp(-t * 2.5f) + 60);
    const float w = noise();
    const float crackle = noise() > 0.995f ? noise() * Percussive(t, 0.001f, 0.4f) : 0;
    s[i] = blast(w) * Percussive(t, 0.003f, 0.12f) * 1.5f + sweep(w) * Percussive(t, 0.01f, length * 0.3f) * 2.0f +
           low(w) * Percussive(t, 0.02f, length * 0.4f) * 3.0f + Sine(phase) * Percussive(t, 0.002f, 0.25f) * 0.8f +
           crackle;
    phase += (70.0f * std::exp(-t * 3)) / kSampleRate;
  }
  Normalize(s, 0.95f);
  return s;
}

// Air pushed aside: band-limited noise whose band rises or falls over the clip.
Pcm Whoosh(float length, float fromHz, float toHz, std::uint32_t seed) {
  Pcm s(Samples(length));
  Noise noise(seed);
  LowPass low(fromHz);
  HighPass high(fromHz / 3);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = Seconds(i), f = t / length;
    low.SetCutoff(fromHz + (toHz - fromHz) * f);
    s[i] = high(low(noise())) * std::sin(std::numbers::pi_v<float> * std::min(1.0f, f * 1.3f));
  }
  Normalize(s, 0.7f);
  return s;
}

// A metallic click (magazine out and in, a grenade's impact): a tick of noise and ringing partials.
Pcm Click(float length, std::array<float, 3> partials, float decay, std::uint32_t seed) {
  Pcm s(Samples(length));
  Noise noise(seed);
  HighPass tick(2000);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = Seconds(i);
    float ring = 0;
    for (float p : partials) ring += Sine(p * t);
    s[i] = tick(noise()) * Percussive(t, 0.0005f, 0.006f) + ring * Percussive(t, 0.001f, decay) * 0.3f;
    // A second, softer click as the part seats.
    const float t2 = t - length * 0.45f;
    if (t2 > 0) s[i] += tick(noise()) * Percussive(t2, 0.0005f, 0.01f) * 0.6f;
  }
  Normalize(s, 0.7f);
  return s;
}

// --- Bodies: hits and deaths.

// A bullet striking a body: a short, dull thump with a slap of noise on top.
Pcm BodyHit(float length, float thump, std::uint32_t seed) {
  Pcm s(Samples(length));
  Noise noise(seed);
  LowPass slap(1400);
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = Seconds(i);
    s[i] = Sine(phase) * Percussive(t, 0.002f, 0.05f) + slap(noise()) * Percussive(t, 0.001f, 0.02f) * 1.5f;
    phase += thump * std::exp(-t * 12) / kSampleRate;
  }
  Normalize(s, 0.75f);
  return s;
}

// A voice's cry: a buzzing tone gliding from `fromHz` to `toHz` through a throat-like band,
// breath on it; a death ends with the body falling (`fall`).
Pcm Cry(float length, float fromHz, float toHz, float held, bool fall, std::uint32_t seed) {
  Pcm s(Samples(length));
  Noise noise(seed);
  LowPass throat(1100), breath(2200), thud(300);
  HighPass chest(180);
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = Seconds(i), f = std::min(1.0f, t / held);
    phase += (fromHz + (toHz - fromHz) * f) / kSampleRate;
    const float buzz = Triangle(phase) + 0.5f * Triangle(2 * phase) + 0.25f * Triangle(3 * phase);
    s[i] = chest(throat(buzz)) * Held(t, held, 0.02f) + breath(noise()) * Held(t, held, 0.01f) * 0.15f;
    if (fall && t > held) s[i] += thud(noise()) * Percussive(t - held, 0.005f, 0.12f) * 3;
  }
  Normalize(s, 0.7f);
  return s;
}

// --- Footsteps: one step, coloured by the ground.

struct Ground {
  const char* name;
  float low, high;   // the band of the step's noise, Hz
  float attack, decay;
};
constexpr Ground kGrounds[] = {
    {"Concret", 6000, 900, 0.001f, 0.02f},  // a hard, bright heel
    {"Dirt", 900, 80, 0.003f, 0.045f},      // a dull thud
    {"Grass", 5000, 1800, 0.012f, 0.06f},   // a soft rustle
};

Pcm Step(const Ground& g, float length, bool fast, int variant) {
  Pcm s(Samples(length));
  Noise noise(static_cast<std::uint32_t>(variant * 31 + (fast ? 7 : 3)));
  const float pitch = 1.0f + 0.08f * static_cast<float>(variant - 2);
  LowPass low(g.low * pitch);
  HighPass high(g.high * pitch);
  const float decay = g.decay * (fast ? 0.8f : 1.2f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = Seconds(i);
    // Heel, then the rest of the foot a moment later.
    s[i] = high(low(noise())) * (Percussive(t, g.attack, decay) + 0.5f * (t > 0.04f ? Percussive(t - 0.04f, g.attack, decay) : 0));
  }
  Normalize(s, fast ? 0.55f : 0.4f);
  return s;
}

// --- Interface tones

struct Tone {
  int note;       // semitones from A4
  float start, length;
};

Pcm Tones(float length, std::initializer_list<Tone> tones, bool soft) {
  Pcm s(Samples(length));
  for (const Tone& k : tones) {
    const float f = Note(k.note);
    const std::size_t from = Samples(k.start), n = std::min(Samples(k.length), s.size() - std::min(from, s.size()));
    for (std::size_t i = 0; i < n; ++i) {
      const float t = Seconds(i);
      const float wave = soft ? Sine(f * t) + 0.3f * Sine(2 * f * t) : Triangle(f * t);
      s[from + i] += wave * Percussive(t, 0.004f, k.length * 0.35f) * Held(t, k.length, 0.005f);
    }
  }
  Normalize(s, 0.5f);
  return s;
}

// --- Music: a pattern of `bars` bars that the track repeats for as long as it plays.

struct Chord {
  int root;  // semitones from A4
  bool minor;
};

void AddNote(Pcm& s, float start, float length, float hz, float level, float attack, bool pluck) {
  const std::size_t from = Samples(start), n = std::min(Samples(length), s.size() - std::min(from, s.size()));
  for (std::size_t i = 0; i < n; ++i) {
    const float t = Seconds(i);
    const float env = pluck ? Percussive(t, attack, length * 0.3f) : Held(t, length, attack);
    s[from + i] += level * env * (Sine(hz * t) + 0.25f * Sine(2.01f * hz * t) + 0.1f * Triangle(0.5f * hz * t));
  }
}

void AddKick(Pcm& s, float start) {
  const std::size_t from = Samples(start), n = std::min(Samples(0.3f), s.size() - std::min(from, s.size()));
  float phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float t = Seconds(i);
    s[from + i] += Sine(phase) * Percussive(t, 0.002f, 0.09f) * 0.9f;
    phase += (45 + 110 * std::exp(-t * 30)) / kSampleRate;
  }
}

void AddHat(Pcm& s, float start, std::uint32_t seed, float level) {
  Noise noise(seed);
  HighPass high(7000);
  const std::size_t from = Samples(start), n = std::min(Samples(0.06f), s.size() - std::min(from, s.size()));
  for (std::size_t i = 0; i < n; ++i) s[from + i] += high(noise()) * Percussive(Seconds(i), 0.001f, 0.015f) * level;
}

// The menu: slow pads and a gentle arpeggio.
Pcm MenuMusic() {
  const Chord chords[] = {{-12, true}, {-4, false}, {-9, false}, {-5, false}};  // Am F C G
  const float bar = 2.4f;
  Pcm s(Samples(bar * 4));
  for (int c = 0; c < 4; ++c) {
    const Chord& k = chords[c];
    const int third = k.minor ? 3 : 4;
    const float at = bar * static_cast<float>(c);
    for (int n : {0, third, 7}) AddNote(s, at, bar, Note(k.root + n - 12), 0.18f, 0.6f, false);
    const int arp[] = {0, 7, 12, third + 12, 12, 7};
    for (int i = 0; i < 6; ++i)
      AddNote(s, at + bar * static_cast<float>(i) / 6, bar / 6 * 1.5f, Note(k.root + arp[i]), 0.12f, 0.01f, true);
  }
  Normalize(s, 0.5f);
  return s;
}

// A level: a driving bass, drums and a minor riff.
Pcm LevelMusic() {
  const float beat = 0.5f;  // 120 beats a minute
  const int roots[] = {-19, -19, -21, -17};  // D, D, C, E under a D minor riff
  Pcm s(Samples(beat * 16));
  for (int b = 0; b < 16; ++b) {
    const float at = beat * static_cast<float>(b);
    const int root = roots[b / 4];
    AddKick(s, at);
    AddHat(s, at + beat / 2, static_cast<std::uint32_t>(b + 1), 0.35f);
    AddHat(s, at + beat / 4 * 3, static_cast<std::uint32_t>(b + 40), 0.15f);
    if (b % 4 == 2) AddHat(s, at, static_cast<std::uint32_t>(b + 80), 0.5f);  // a snare-ish hit
    for (int e = 0; e < 2; ++e) AddNote(s, at + beat / 2 * static_cast<float>(e), beat / 2, Note(root), 0.35f, 0.005f, true);
    const int riff[] = {0, 3, 5, 7};
    if (b % 2 == 0) AddNote(s, at, beat, Note(root + 24 + riff[(b / 2) % 4]), 0.1f, 0.02f, true);
  }
  Normalize(s, 0.55f);
  return s;
}

// --- The table of names

using Recipe = std::function<Pcm(float length)>;

struct Entry {
  const char* name;
  Recipe make;
  bool repeats = false;
};

const std::vector<Entry>& Recipes() {
  static const std::vector<Entry> table = {
      // single shots: each rifle family its own crack
      {"RifleState1", [](float l) { return Shot(l, {3800, 0.05f, 160, 0.22f, 1}); }},
      {"RifleState2", [](float l) { return Shot(l, {5200, 0.04f, 190, 0.18f, 2}); }},
      {"RifleState3", [](float l) { return Shot(l, {2800, 0.06f, 130, 0.26f, 3}); }},
      {"RifleState5", [](float l) { return Shot(l, {6500, 0.035f, 220, 0.15f, 5}); }},
      // automatic fire, looped while the trigger is held
      {"RifleState2Main", [](float l) { return Burst(l, 10, {4500, 0.035f, 170, 0.08f, 20}); }},
      {"m16a1Sfx", [](float l) { return Burst(l, 12.5f, {5800, 0.03f, 200, 0.07f, 30}); }},
      {"italianmachinegunSfx", [](float l) { return Burst(l, 8.33f, {2600, 0.05f, 120, 0.1f, 40}); }},
      {"SmgSfx", [](float l) { return Burst(l, 15, {7000, 0.025f, 240, 0.05f, 50}); }},
      {"ClipOut", [](float l) { return Click(l, {1900, 3100, 4700}, 0.03f, 60); }},
      {"ClipIn", [](float l) { return Click(l, {1500, 2600, 5200}, 0.04f, 61); }},
      {"KnifeSfx", [](float l) { return Whoosh(l, 1500, 6000, 70); }},
      {"ThrowGrenade", [](float l) { return Whoosh(l, 900, 2500, 71); }},
      {"ThrowBazooka", [](float l) { return Whoosh(l, 4000, 700, 72); }},
      {"ImpactGrenade", [](float l) { return Click(l, {420, 980, 1600}, 0.05f, 73); }},
      {"ExplosionGrenade", [](float l) { return Explosion(l, 3000, 180, 80); }},
      {"ExplosionBazooka", [](float l) { return Explosion(l, 2200, 120, 81); }},
      // bodies: a hit on an enemy, the player's hurt cry, and each one's death
      {"EnemyHit", [](float l) { return BodyHit(l, 140, 90); }},
      {"EnemyDeath", [](float l) { return Cry(l, 190, 95, l * 0.6f, true, 91); }},
      {"PlayerHit", [](float l) { return Cry(l, 260, 200, l * 0.8f, false, 92); }},
      {"PlayerDeath", [](float l) { return Cry(l, 230, 90, l * 0.65f, true, 93); }},
      // the hit markers: a dry tick, a brighter double tick, a rising chime
      {"HitMarker", [](float l) { return Click(l, {2400, 3900, 6100}, 0.025f, 100); }},
      {"HeadshotMarker", [](float l) { return Click(l, {3300, 5400, 8200}, 0.04f, 101); }},
      {"KillMarker", [](float l) { return Tones(l, {{19, 0, 0.12f}, {26, 0.09f, 0.25f}}, false); }},
      // the interface
      {"MainUI_Select", [](float l) { return Tones(l, {{3, 0, 0.12f}, {10, 0.08f, 0.2f}}, true); }},
      {"InsideUI_Select", [](float l) { return Tones(l, {{7, 0, 0.2f}}, true); }},
      {"ButtonUI", [](float l) { return Tones(l, {{12, 0, 0.15f}}, true); }},
      {"UIError", [](float l) { return Tones(l, {{-10, 0, 0.18f}, {-14, 0.18f, 0.22f}}, false); }},
      {"CreateRoom_UI", [](float l) { return Tones(l, {{0, 0, 0.3f}, {4, 0.15f, 0.3f}, {7, 0.3f, 0.3f}, {12, 0.45f, 0.35f}}, true); }},
      {"SingleMultiPlayerMode", [](float l) { return Tones(l, {{5, 0, 0.25f}, {12, 0.15f, 0.35f}}, true); }},
      // music: a pattern the track repeats
      {"InventoryBackgroundMusic", [](float) { return MenuMusic(); }, true},
      {"GamePlayBacgroundMusic", [](float) { return LevelMusic(); }, true},
  };
  return table;
}

// "Concret_Fast_2": ground, pace, variant.
std::optional<Pcm> FootstepOf(std::string_view name, float length) {
  for (const Ground& g : kGrounds) {
    const std::string prefix = std::string(g.name) + "_";
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    const bool fast = rest.starts_with("Fast_");
    if (!fast && !rest.starts_with("Slow_")) return std::nullopt;
    rest.remove_prefix(5);
    if (rest.size() != 1 || rest[0] < '1' || rest[0] > '9') return std::nullopt;
    return Step(g, length, fast, rest[0] - '0');
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<const PcmClip> GameClipSamples(const AudioClip& clip) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, float>, std::shared_ptr<const PcmClip>> made;
  const std::lock_guard lock(mutex);
  const auto key = std::make_pair(clip.name, clip.length);
  if (auto it = made.find(key); it != made.end()) return it->second;
  const float length = std::clamp(clip.length, 0.05f, 30.0f);
  std::shared_ptr<const PcmClip> out;
  if (auto step = FootstepOf(clip.name, length)) {
    out = std::make_shared<const PcmClip>(PcmClip{std::move(*step), false});
  } else {
    for (const Entry& e : Recipes())
      if (clip.name == e.name) out = std::make_shared<const PcmClip>(PcmClip{e.make(length), e.repeats});
  }
  if (out) made.emplace(key, out);
  return out;
}

}  // namespace brakmoor
