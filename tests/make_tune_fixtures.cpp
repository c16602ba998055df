// Writes the demo tune as NSFe and as NSF2, with song names, authors,
// lengths, fades, a playlist in another order and text notes taken from the
// demo's song table, for the end-to-end format tests.
// Usage: make_tune_fixtures DEMO.nsf SONGS.tsv OUT-DIR
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tune_writer.h"

using namespace tunew;

namespace {

bool Save(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_tune_fixtures DEMO.nsf SONGS.tsv OUT-DIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  Bytes nsf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (nsf.size() < 128) {
    std::fprintf(stderr, "make_tune_fixtures: cannot read %s\n", argv[1]);
    return 1;
  }
  // Each row: number, ticks (play calls of 720 frames at 44100 Hz), title.
  Bytes names, authors, times, fades;
  std::ifstream table(argv[2]);
  std::string row;
  int songs = 0;
  while (std::getline(table, row)) {
    std::istringstream fields(row);
    std::string number, ticks, title;
    std::getline(fields, number, '\t');
    std::getline(fields, ticks, '\t');
    std::getline(fields, title);
    names = names + Strings({title});
    authors = authors + Strings({songs % 2 == 0 ? "Trad." : "Arr. chiptape"});
    times = times + Times({static_cast<int32_t>(std::stoll(ticks) * 720 * 1000 / 44100)});
    fades = fades + Times({songs == 1 ? -1 : 2000 + 1000 * songs});
    ++songs;
  }
  if (songs < 3) {
    std::fprintf(stderr, "make_tune_fixtures: %s holds fewer than 3 songs\n", argv[2]);
    return 1;
  }
  const Bytes auth = Chunk("auth", Strings({"chiptape demo", "chiptape", "2026 chiptape", "make_tune_fixtures"}));
  const Bytes tlbl = Chunk("tlbl", names), taut = Chunk("taut", authors);
  const Bytes time = Chunk("time", times), fade = Chunk("fade", fades);
  const Bytes plst = Chunk("plst", {2, 0, 1});
  const Bytes text = Chunk("text", Strings({"Three songs\r\nin three banks"}));
  const std::string out = argv[3];
  bool ok = Save(out + "/demo.nsfe", NsfeFromNsf(nsf, {auth, tlbl, taut, time, fade, plst, text})) &&
            Save(out + "/demo-nsf2.nsf", Nsf2FromNsf(nsf, 0, {auth, tlbl, taut, time, fade, plst, text}));
  if (!ok) std::fprintf(stderr, "make_tune_fixtures: cannot write into %s\n", argv[3]);
  return ok ? 0 : 1;
}
