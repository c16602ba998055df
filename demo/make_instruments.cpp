// Writes the demo's instrument samples as 16-bit mono WAV files into the
// folder named on the command line: reed, organ, flute, pluck, bass and
// noise. Every sound is built from whole cycles, so a loop over any whole
// number of them joins without a click, and the voices' pitch follows from
// the cycle count (see demo/instruments.cfg for the matching freq_modifier).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFramesPerCycle = 64;

struct Harmonic {
  int number;
  double level;
};

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Scales the sound to the given peak and writes it; false if it cannot.
bool WriteWav(const std::string& path, std::vector<double> sound, double peak) {
  double max = 0;
  for (double v : sound) max = std::fmax(max, std::fabs(v));
  double gain = max > 0 ? peak * 32767.0 / max : 0;
  std::vector<uint8_t> out;
  uint32_t data_bytes = static_cast<uint32_t>(sound.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + data_bytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);          // PCM
  PutLe(out, 1, 2);          // mono
  PutLe(out, 44100, 4);
  PutLe(out, 44100 * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, data_bytes, 4);
  for (double v : sound) {
    long s = std::lround(v * gain);
    PutLe(out, static_cast<uint32_t>(static_cast<int16_t>(s)), 2);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// A steady tone: cycles whole cycles of the given harmonics.
std::vector<double> Steady(int cycles, const std::vector<Harmonic>& harmonics) {
  std::vector<double> sound(static_cast<size_t>(cycles) * kFramesPerCycle);
  for (size_t i = 0; i < sound.size(); ++i) {
    double phase = 2 * kPi * static_cast<double>(i) / kFramesPerCycle;
    for (const Harmonic& h : harmonics) sound[i] += h.level * std::sin(h.number * phase);
  }
  return sound;
}

// A tone whose harmonics fade from their attack level to their sustain
// level over the first attack_fraction of the sound and then stay, so the
// rest is exactly periodic and loops cleanly.
std::vector<double> Decaying(int cycles, double attack_fraction, int harmonics,
                             double (*attack)(int), double (*sustain)(int)) {
  std::vector<double> sound(static_cast<size_t>(cycles) * kFramesPerCycle);
  double attack_frames = attack_fraction * static_cast<double>(sound.size());
  for (size_t i = 0; i < sound.size(); ++i) {
    double phase = 2 * kPi * static_cast<double>(i) / kFramesPerCycle;
    double u = std::fmin(1.0, static_cast<double>(i) / attack_frames);
    for (int h = 1; h <= harmonics; ++h) {
      double fade = std::pow(1.0 - u, 1.0 + h / 3.0);
      double level = sustain(h) + (attack(h) - sustain(h)) * fade;
      sound[i] += level * std::sin(h * phase);
    }
  }
  return sound;
}

// The first half white noise, the second a short pattern of 128 steps
// repeated: a hiss, and a metallic rattle for the second noise entry.
std::vector<double> Noise(size_t frames) {
  std::vector<double> sound(frames);
  uint32_t seed = 0x2A03;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
  };
  size_t half = frames / 2;
  for (size_t i = 0; i < half; ++i) sound[i] = next();
  double pattern[128];
  for (double& v : pattern) v = next() < 0 ? -0.8 : 0.8;
  for (size_t i = half; i < frames; ++i) sound[i] = pattern[(i - half) % 128];
  return sound;
}

double PluckAttack(int h) { return std::sin(kPi * h / 5.0) / std::pow(h, 0.6); }
double PluckSustain(int h) { return h <= 3 ? 0.35 / (h * h) : 0.0; }
double BassAttack(int h) { return 1.0 / h; }
double BassSustain(int h) {
  constexpr double kLevels[] = {1.0, 0.45, 0.2, 0.1};
  return h <= 4 ? kLevels[h - 1] : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_instruments FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  std::vector<Harmonic> reed;
  for (int h = 1; h <= 12; ++h) reed.push_back({h, std::sin(kPi * h / 8.0) / h});
  struct Output {
    const char* name;
    std::vector<double> sound;
    double peak;
  } outputs[] = {
      {"reed.wav", Steady(128, reed), 0.6},
      {"organ.wav", Steady(128, {{1, 1.0}, {2, 0.8}, {3, 0.6}, {4, 0.5}, {6, 0.35}, {8, 0.3}}), 0.6},
      {"flute.wav", Steady(128, {{1, 1.0}, {2, 0.25}, {3, 0.12}, {4, 0.05}}), 0.6},
      {"pluck.wav", Decaying(256, 0.75, 16, PluckAttack, PluckSustain), 0.7},
      {"bass.wav", Decaying(256, 0.5, 8, BassAttack, BassSustain), 0.8},
      {"noise.wav", Noise(32768), 0.6},
  };
  for (Output& o : outputs) {
    std::string path = folder + "/" + o.name;
    if (!WriteWav(path, o.sound, o.peak)) {
      std::fprintf(stderr, "make_instruments: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
