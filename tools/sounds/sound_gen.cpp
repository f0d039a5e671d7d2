// Synthesises every sound of the game and encodes it: music loops and effects as MP3
// through LAME, the pickup chime as a 16-bit WAV. Deterministic: fixed seeds, no clock,
// so two runs write byte-identical files.
//
// usage: sound_gen OUTPUT_DIR
#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Every sound is mixed additively into a Track, brought to a fixed peak by normalise, and only
// then encoded, because the raw sums have no set upper bound. renderSong builds the music from
// note, kick and noiseHit in a buffer that wraps; the effects use a buffer from effect(), which
// cuts off at its end. Random values come from an Rng seeded per sound, so the order of draws is
// part of the result. A failed file does not stop the others, but makes the exit code 1.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Small deterministic generator (same numbers on every machine and library version).
struct Rng {
  // Must not be zero: the shifts and xors in next() would then return zero for ever.
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  uint32_t next() {
    s ^= s << 13; s ^= s >> 7; s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
  // 24 bits fit a float exactly, so both 0 and 1 can occur.
  float uni() { return (next() & 0xFFFFFF) / float(0xFFFFFF); }   // 0..1
  float bi() { return uni() * 2.f - 1.f; }                        // -1..1
};

// Note 69 is 440 Hz and 12 steps double the frequency, so 81 gives 880 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Band-limited-enough oscillators for short game cues: naive shapes softened by the
// one-pole filters below, which is the chiptune sound we want anyway.
float osc(int wave, double phase, float duty = 0.5f) {
  // Phase counts cycles, not radians, and only its fraction matters: 3.25 becomes 0.25, the peak
  // of the sine.
  double p = phase - std::floor(phase);
  switch (wave) {
    case 0: return static_cast<float>(std::sin(2 * kPi * p));                 // sine
    case 1: return p < duty ? 0.8f : -0.8f;                                    // pulse
    case 2: return static_cast<float>(2.0 * p - 1.0) * 0.8f;                   // saw
    default: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);       // triangle
  }
}

// z carries the filter's memory from sample to sample, so each sound needs its own instance.
struct OnePole {
  float a = 0, z = 0;
  // Keeps a between 0 and 1 for a positive cutoff: 900 Hz gives about 0.12, 6000 Hz about 0.57. A
  // larger a follows the input faster.
  void setCutoff(float hz) { a = 1.f - std::exp(-2.f * float(kPi) * hz / kRate); }
  float lp(float x) { z += a * (x - z); return z; }
};

// Stereo buffer that wraps: notes that ring past the end of a loop fold back into its
// start, so the loop point is seamless.
struct Track {
  std::vector<float> l, r;
  bool wrap = true;
  explicit Track(size_t frames) : l(frames, 0.f), r(frames, 0.f) {}
  void add(size_t i, float v, float pan) {  // pan -1..1
    if (i >= l.size()) {
      if (!wrap) return;
      // The modulo also copes with a sound that runs over the end by more than one whole length.
      i %= l.size();
    }
    // Constant-power panning: the squares of the two gains sum to 1. Centre gives 0.707 on each
    // side, -1 gives full left and silent right.
    float gl = std::sqrt(0.5f * (1 - pan)), gr = std::sqrt(0.5f * (1 + pan));
    l[i] += v * gl;
    r[i] += v * gr;
  }
};

// a, d and rel are times in seconds, while s is the level held between decay and release, as a
// fraction of the peak.
struct Env { float a, d, s, rel; };

// One note: oscillator through an ADSR and a low-pass, optional vibrato.
void note(Track& t, double start, double dur, double midi, int wave, float gain, Env e,
          float cutoff = 6000, float pan = 0, float duty = 0.5f, float vib = 0) {
  size_t s0 = static_cast<size_t>(start * kRate);
  // The release is added after dur, so a note sounds longer than its nominal length.
  size_t n = static_cast<size_t>((dur + e.rel) * kRate);
  double hz = midiHz(midi), phase = 0;
  OnePole f; f.setCutoff(cutoff);
  for (size_t i = 0; i < n; ++i) {
    float tt = float(i) / kRate, env;
    // The order of the tests matters: a zero attack or decay never reaches its own division. With
    // a = 0.2, d = 0.3 and s = 0.7, time 0.35 is halfway through the decay and gives 0.85. dur
    // should be at least a + d, otherwise the release starts late and part of it is skipped.
    if (tt < e.a) env = tt / e.a;
    else if (tt < e.a + e.d) env = 1 - (1 - e.s) * (tt - e.a) / e.d;
    else if (tt < dur) env = e.s;
    else env = e.s * std::max(0.f, 1 - (tt - float(dur)) / e.rel);
    // vib is a fraction of the pitch: 0.004 swings it by 0.4 percent either way, 5.5 times a
    // second.
    double f0 = hz * (1 + vib * std::sin(2 * kPi * 5.5 * tt));
    // Phase is accumulated instead of computed from time, so the changing frequency causes no
    // jumps in the waveform.
    phase += f0 / kRate;
    t.add(s0 + i, f.lp(osc(wave, phase, duty)) * env * gain, pan);
  }
}

// A sine whose pitch drops quickly from 155 Hz towards 45 Hz. After 0.35 s the decay has left
// about 4 percent of the level, so the cut at the end is small.
void kick(Track& t, double start, float gain) {
  size_t s0 = static_cast<size_t>(start * kRate);
  double phase = 0;
  for (size_t i = 0; i < size_t(0.35 * kRate); ++i) {
    float tt = float(i) / kRate;
    double hz = 45 + 110 * std::exp(-tt * 28);
    phase += hz / kRate;
    t.add(s0 + i, float(std::sin(2 * kPi * phase)) * std::exp(-tt * 9) * gain, 0);
  }
}

// Draws one random number per sample, so a change of len shifts all later draws from the same rng.
void noiseHit(Track& t, Rng& rng, double start, double len, float decay, float cutoff, float gain,
              float pan = 0, bool highpass = false) {
  size_t s0 = static_cast<size_t>(start * kRate);
  OnePole f; f.setCutoff(cutoff);
  for (size_t i = 0; i < size_t(len * kRate); ++i) {
    float tt = float(i) / kRate, x = rng.bi();
    float y = f.lp(x);
    // Removing the low-passed part from the input leaves the high frequencies.
    if (highpass) y = x - y;
    t.add(s0 + i, y * std::exp(-tt * decay) * gain, pan);
  }
}

// A song: chord roots per bar, a scale, tempo; bass, pads, arpeggio, lead and drums.
struct Song {
  const char* file;
  double bpm;
  int bars;
  std::vector<int> roots;       // one root (midi) per bar, cycled
  std::vector<int> chordShape;  // intervals of the chord above the root
  std::vector<int> scale;       // lead scale intervals
  // Waveform numbers as osc() takes them.
  int leadWave, arpWave;
  float drive;                  // 0 calm .. 1 intense
  uint64_t seed;
};

// The motif, the dropped lead notes and the drum noise share one generator. An extra or missing
// draw anywhere changes everything random that follows in the song.
Track renderSong(const Song& s) {
  double beat = 60.0 / s.bpm, bar = 4 * beat;
  // The buffer is exactly the song's length in bars, which keeps the wrapped tails on the beat:
  // 120 bpm and 24 bars make 48 s, or 2116800 frames.
  Track t(static_cast<size_t>(s.bars * bar * kRate));
  Rng rng(s.seed);
  // A short lead motif, repeated with variations, keeps the tune recognisable.
  std::array<int, 8> motif{};
  // Holds positions in the scale, not pitches, so the tune stays in whichever scale the song uses.
  for (int& m : motif) m = int(rng.next() % s.scale.size());
  for (int b = 0; b < s.bars; ++b) {
    double t0 = b * bar;
    int root = s.roots[b % s.roots.size()];
    // Sections alternate every eight bars: 0 to 7 are A, 8 to 15 are B, 16 to 23 are A again.
    bool sectionB = (b / 8) % 2 == 1;
    // Pad chord.
    for (int iv : s.chordShape)
      note(t, t0, bar * 0.95, root + 12 + iv, 3, 0.05f, {0.2f, 0.3f, 0.7f, 0.4f}, 1800, iv % 2 ? 0.4f : -0.4f);
    // Bass: root on the beats, octave on off-beats when driving.
    for (int k = 0; k < 8; ++k) {
      // k counts half beats. Below a drive of 0.4 only the beats sound; from there up to 0.6 the
      // off-beats repeat the same note, and above that they jump an octave.
      if (s.drive < 0.4f && k % 2) continue;
      int n = root - 12 + ((k % 2 && s.drive > 0.6f) ? 12 : 0);
      note(t, t0 + k * beat / 2, beat * 0.45, n, 1, 0.16f, {0.005f, 0.08f, 0.6f, 0.05f}, 900, 0, 0.3f);
    }
    // Arpeggio in sixteenths over the chord.
    if (s.drive > 0.2f)
      for (int k = 0; k < 16; ++k) {
        // Each full pass through the chord alternates between the base octave and the next one up.
        // With {0, 3, 7}, k = 4 picks 3 and adds 12, giving 15.
        int iv = s.chordShape[k % s.chordShape.size()] + (k / s.chordShape.size() % 2) * 12;
        note(t, t0 + k * beat / 4, beat / 4 * 0.7, root + 24 + iv, s.arpWave, 0.045f,
             {0.002f, 0.05f, 0.3f, 0.05f}, 3500, (k % 2) ? 0.5f : -0.5f, 0.25f);
      }
    // Lead: the motif in section B, long tones in section A.
    if (sectionB) {
      for (int k = 0; k < 8; ++k) {
        // Adding the bar number moves the motif up one scale position per bar, wrapping at the
        // end: motif value 3 in bar 9 with 8 scale entries gives 12 % 8 = 4.
        int deg = (motif[k] + b) % int(s.scale.size());
        // Leaves out roughly one note in five.
        if ((rng.next() % 5) == 0) continue;
        note(t, t0 + k * beat / 2, beat * 0.45, root + 24 + s.scale[deg], s.leadWave, 0.09f,
             {0.01f, 0.1f, 0.6f, 0.12f}, 4200, 0.1f, 0.5f, 0.004f);
      }
    } else if (b % 2 == 0) {
      // Reached on even bars only, so just the even motif entries are used; each tone lasts 1.8
      // bars and nearly fills the gap to the next.
      int deg = motif[b % 8];
      note(t, t0, bar * 1.8, root + 24 + s.scale[deg], s.leadWave, 0.07f,
           {0.08f, 0.3f, 0.7f, 0.5f}, 3000, -0.1f, 0.5f, 0.006f);
    }
    // Drums.
    for (int k = 0; k < 4; ++k) {
      // Calm songs keep the kick on the first and third beats only; the noise hit below falls on
      // the second and fourth.
      if (s.drive > 0.3f || k % 2 == 0) kick(t, t0 + k * beat, 0.5f);
      if (k % 2 == 1) noiseHit(t, rng, t0 + k * beat, 0.2, 18, 5000, 0.16f * (0.5f + s.drive));
      // Above a drive of 0.5 there are four ticks per beat, otherwise two; exactly 0.5 still gets
      // two.
      for (int h = 0; h < (s.drive > 0.5f ? 4 : 2); ++h)
        noiseHit(t, rng, t0 + k * beat + h * beat / (s.drive > 0.5f ? 4 : 2), 0.05, 60, 3000, 0.05f,
                 0.3f, true);
    }
  }
  return t;
}

// One gain is applied to both channels, which preserves the panning. The tiny starting value of m
// avoids a division by zero on a silent track.
void normalise(Track& t, float peak) {
  float m = 1e-6f;
  for (size_t i = 0; i < t.l.size(); ++i) m = std::max({m, std::fabs(t.l[i]), std::fabs(t.r[i])});
  float g = peak / m;
  for (size_t i = 0; i < t.l.size(); ++i) { t.l[i] *= g; t.r[i] *= g; }
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) { std::fprintf(stderr, "sound_gen: cannot write %s\n", path.c_str()); return false; }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Buffered data may fail to reach the disk until the close, so its result counts too. fclose
  // stands first in the condition so that it runs even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// Every return path after lame_init closes the encoder, and the file is written only once the
// whole stream is in memory.
bool encodeMp3(const Track& t, const std::string& path, int kbps) {
  lame_global_flags* gf = lame_init();
  lame_set_in_samplerate(gf, kRate);
  lame_set_out_samplerate(gf, kRate);
  lame_set_num_channels(gf, 2);
  lame_set_mode(gf, JOINT_STEREO);
  lame_set_brate(gf, kbps);
  lame_set_quality(gf, 5);
  lame_set_bWriteVbrTag(gf, 1);  // the tag frame carries the encoder delay: gapless loops
  if (lame_init_params(gf) < 0) { lame_close(gf); return false; }
  std::vector<unsigned char> out;
  std::vector<unsigned char> buf(1 << 16);
  const size_t chunk = 4096;
  for (size_t i = 0; i < t.l.size(); i += chunk) {
    int n = int(std::min(chunk, t.l.size() - i));
    // A result of 0 is normal, as the encoder holds samples back until it has a full frame; only
    // negative values are errors.
    int w = lame_encode_buffer_ieee_float(gf, &t.l[i], &t.r[i], n, buf.data(), int(buf.size()));
    if (w < 0) { lame_close(gf); return false; }
    out.insert(out.end(), buf.begin(), buf.begin() + w);
  }
  // Pushes out the frames still held back. This has to come before the tag is fetched, since the
  // tag describes the finished stream.
  int w = lame_encode_flush(gf, buf.data(), int(buf.size()));
  if (w > 0) out.insert(out.end(), buf.begin(), buf.begin() + w);
  // The encoder reserved the first frame for the tag; now that the stream is complete,
  // write the real tag over it.
  size_t tagLen = lame_get_lametag_frame(gf, buf.data(), buf.size());
  if (tagLen > 0 && tagLen <= out.size()) std::copy(buf.begin(), buf.begin() + tagLen, out.begin());
  lame_close(gf);
  return writeFile(path, out);
}

bool writeWav(const Track& t, const std::string& path) {
  std::vector<unsigned char> d;
  // Bytes are emitted lowest first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back((v >> (8 * i)) & 0xFF); };
  auto u16 = [&](uint16_t v) { d.push_back(v & 0xFF); d.push_back(v >> 8); };
  // A frame is two channels of two bytes, so one second takes 176400 bytes.
  uint32_t frames = uint32_t(t.l.size()), bytes = frames * 4;
  // The RIFF size leaves out its own 8-byte chunk header: 36 is the rest of the 44-byte header.
  d.insert(d.end(), {'R', 'I', 'F', 'F'}); u32(36 + bytes);
  d.insert(d.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}); u32(16);
  // PCM format, two channels, sample rate, bytes per second, bytes per frame, bits per sample.
  u16(1); u16(2); u32(kRate); u32(kRate * 4); u16(4); u16(16);
  d.insert(d.end(), {'d', 'a', 't', 'a'}); u32(bytes);
  for (size_t i = 0; i < frames; ++i) {
    // Clamping first keeps the product within the int16_t range; -1 maps to -32767.
    u16(uint16_t(int16_t(std::clamp(t.l[i], -1.f, 1.f) * 32767)));
    u16(uint16_t(int16_t(std::clamp(t.r[i], -1.f, 1.f) * 32767)));
  }
  return writeFile(path, d);
}

// Effects ------------------------------------------------------------------------------

Track effect(double seconds) { Track t(size_t(seconds * kRate)); t.wrap = false; return t; }

Track explosion(uint64_t seed, double len, float cutoffStart, float boomHz) {
  Track t = effect(len);
  Rng rng(seed);
  OnePole f;
  double phase = 0;
  for (size_t i = 0; i < t.l.size(); ++i) {
    float tt = float(i) / kRate;
    // The cutoff is reset on every sample while the filter keeps its memory, so the noise darkens
    // smoothly towards 80 Hz.
    f.setCutoff(cutoffStart * std::exp(-tt * 3.5f) + 80);
    float n = f.lp(rng.bi()) * 1.6f;
    phase += (boomHz * std::exp(-tt * 4)) / kRate;
    float body = float(std::sin(2 * kPi * phase)) * std::exp(-tt * 6);
    // Fades in over 2.5 ms to avoid a click. Dividing by len makes this decay reach exp(-3), about
    // 5 percent, at the end whatever the length.
    float env = std::min(1.f, tt * 400) * std::exp(-tt * 3.0f / float(len));
    t.add(i, (n + body * 0.8f) * env, 0);
  }
  return t;
}

Track cannon() {
  Track t = effect(0.45);
  Rng rng(77);
  kick(t, 0, 0.9f);
  noiseHit(t, rng, 0, 0.4, 14, 2500, 0.6f);
  return t;
}

Track hitTick() {
  Track t = effect(0.12);
  Rng rng(5);
  noiseHit(t, rng, 0, 0.1, 45, 7000, 0.5f, 0, true);
  note(t, 0, 0.04, 88, 1, 0.25f, {0.001f, 0.02f, 0.3f, 0.03f}, 8000);
  return t;
}

// Notes start 0.06 s apart and ring for 0.27 s each, so they overlap; the last ends at 0.39 s,
// inside the 0.45 s buffer.
Track pickupChime() {
  Track t = effect(0.45);
  const int notes[] = {76, 81, 88};
  for (int k = 0; k < 3; ++k)
    note(t, k * 0.06, 0.12, notes[k], 3, 0.45f, {0.003f, 0.05f, 0.6f, 0.15f}, 9000);
  return t;
}

Track whoosh() {
  Track t = effect(0.5);
  double phase = 0;
  for (size_t i = 0; i < t.l.size(); ++i) {
    float tt = float(i) / kRate;
    // A sweep from 1020 Hz down towards 120 Hz.
    phase += (900 * std::exp(-tt * 4) + 120) / kRate;
    float env = std::min(1.f, tt * 60) * std::exp(-tt * 5);
    t.add(i, osc(2, phase) * env * 0.6f, 0);
  }
  return t;
}

Track hurtBuzz() {
  Track t = effect(0.5);
  double phase = 0;
  for (size_t i = 0; i < t.l.size(); ++i) {
    float tt = float(i) / kRate;
    // Pitch falls in a straight line, from 220 Hz to 160 Hz at the end of the half second.
    phase += (220 - 120 * tt) / kRate;
    float env = std::min(1.f, tt * 200) * std::exp(-tt * 5);
    t.add(i, osc(1, phase, 0.3f) * env * 0.5f, 0);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) { std::fprintf(stderr, "usage: sound_gen OUTPUT_DIR\n"); return 2; }
  std::string dir = argv[1];
  // The results are ignored because the directories may already exist; if one cannot be created,
  // opening the files in it fails and is reported there.
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/sound").c_str(), 0755);

  const std::vector<int> minor{0, 3, 7}, major{0, 4, 7}, sus{0, 5, 7, 10};
  const std::vector<int> scaleMinor{0, 2, 3, 5, 7, 8, 10, 12}, scaleMajor{0, 2, 4, 5, 7, 9, 11, 12},
      scalePenta{0, 3, 5, 7, 10, 12};
  const std::vector<Song> songs = {
      {"Star_Chaser.mp3", 120, 24, {48, 45, 41, 43}, major, scaleMajor, 1, 1, 0.5f, 11},
      {"Flux2.mp3", 140, 32, {45, 45, 41, 43, 45, 45, 48, 43}, minor, scaleMinor, 2, 1, 0.8f, 23},
      {"Orbital Colossus_0.mp3", 132, 32, {40, 40, 41, 40, 43, 41, 38, 39}, minor, scalePenta, 2, 2, 1.0f, 37},
      {"sound/start.mp3", 100, 16, {48, 43, 45, 41}, sus, scaleMajor, 3, 3, 0.25f, 41},
      {"sound/end.mp3", 84, 12, {45, 41, 43, 40}, minor, scaleMinor, 3, 0, 0.15f, 53},
      {"sound/shengli.mp3", 126, 16, {48, 53, 55, 48}, major, scaleMajor, 1, 1, 0.6f, 67},
  };
  bool ok = true;
  for (const Song& s : songs) {
    Track t = renderSong(s);
    normalise(t, 0.8f);
    // The encoder call comes before ok, so an earlier failure does not short-circuit the remaining
    // files.
    ok = encodeMp3(t, dir + "/" + s.file, 96) && ok;
  }
  // Holds a function instead of a finished Track, so each effect is rendered only when its turn
  // comes.
  struct Fx { const char* file; std::function<Track()> make; };
  const std::vector<Fx> fx = {
      {"explodeEffect.mp3", [] { return explosion(101, 0.9, 5000, 70); }},
      {"boom.mp3", cannon},
      {"boom2.mp3", [] { return explosion(202, 1.3, 3000, 50); }},
      {"hit.mp3", hitTick},
      {"sound/stoop.mp3", whoosh},
      {"sound/lose.mp3", hurtBuzz},
  };
  for (const Fx& f : fx) {
    Track t = f.make();
    normalise(t, 0.9f);
    ok = encodeMp3(t, dir + "/" + f.file, 128) && ok;
  }
  Track chime = pickupChime();
  normalise(chime, 0.85f);
  ok = writeWav(chime, dir + "/sound/eatprops.wav") && ok;
  if (!ok) { std::fprintf(stderr, "sound_gen: some sounds could not be written\n"); return 1; }
  return 0;
}
