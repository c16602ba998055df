// The piano roll of --plot-notes, read from its SVG: bars where their notes
// are against the seconds and the octaves the picture names, split and
// shaded as pitch and loudness move, the drums in their lanes, the loop's
// span, the legend and the title.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "render/reports/note_plot.h"
#include "xml_reader.h"

using namespace chiptape;

namespace {

using xml_test::Element;

constexpr uint64_t kSecond = 44100;

Note MakeNote(uint64_t start, uint64_t end, std::vector<PitchPoint> pitch, std::vector<LoudnessPoint> loudness) {
  Note n;
  n.start = start;
  n.end = end;
  n.key = static_cast<int>(pitch.front().pitch + 0.5);
  n.pitch = pitch;
  n.loudness = loudness;
  for (const LoudnessPoint& l : loudness) n.peak = std::max(n.peak, l.loudness);
  return n;
}

class NotePlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Score score;
    score.frames = 10 * kSecond;
    // Pulse 1: A4 from 1 s to 3 s, softer from 2 s; then a slide from C5
    // up a semitone at 5 s, 4-6 s. The triangle: A2 at 0-1 s. The noise: a
    // hit at 8 s.
    score.voices.push_back(VoiceNotes{Voice::kPulse1, false,
                                      {MakeNote(kSecond, 3 * kSecond, {{kSecond, 69.0}},
                                                {{kSecond, 15}, {2 * kSecond, 5}}),
                                       MakeNote(4 * kSecond, 6 * kSecond, {{4 * kSecond, 72.0}, {5 * kSecond, 73.0}},
                                                {{4 * kSecond, 15}})}});
    score.voices.push_back(VoiceNotes{Voice::kPulse2, false, {}});
    score.voices.push_back(
        VoiceNotes{Voice::kTriangle, false, {MakeNote(0, kSecond, {{0, 45.0}}, {{0, 15}})}});
    score.voices.push_back(
        VoiceNotes{Voice::kNoise, true, {MakeNote(8 * kSecond, 8 * kSecond + 4410, {{8 * kSecond, 38}}, {{8 * kSecond, 12}})}});
    FoundLength found;
    found.rule = LengthRule::kStateLoop;
    found.intro_frames = 2 * kSecond;
    found.loop_frames = 5 * kSecond;
    plot = LayOutNotePlot(score, NotePlotFacts{"Song <1> & more", found});
    std::string error;
    ASSERT_TRUE(xml_test::ParseXml(FormatSetPlotSvg(plot), elements, error)) << error;
  }

  std::vector<const Element*> Find(const std::string& role) const {
    std::vector<const Element*> found;
    for (const Element& e : elements) {
      auto c = e.attributes.find("class");
      if (c != e.attributes.end() && c->second == role) found.push_back(&e);
    }
    return found;
  }
  static double Num(const Element* e, const char* name) { return std::stod(e->attributes.at(name)); }
  static std::string Attr(const Element* e, const char* name) {
    auto it = e->attributes.find(name);
    return it == e->attributes.end() ? "" : it->second;
  }
  // The x of the "N s" mark.
  double SecondX(const std::string& label) const {
    for (const Element* e : Find("second"))
      if (e->text == label) return Num(e, "x");
    ADD_FAILURE() << "no mark " << label;
    return 0;
  }
  // The y of the line under C of the octave named.
  double OctaveY(const std::string& name) const {
    for (const Element* e : Find("octave"))
      if (e->text == name) return Num(e, "y") + 1;
    ADD_FAILURE() << "no octave " << name;
    return 0;
  }
  std::vector<const Element*> Bars(int voice) const {
    std::vector<const Element*> bars;
    for (const Element* e : Find("note"))
      if (Attr(e, "data-voice") == std::to_string(voice)) bars.push_back(e);
    return bars;
  }
  static int Lightness(const Element* e) {
    const std::string fill = Attr(e, "fill");
    return std::stoi(fill.substr(1, 2), nullptr, 16) + std::stoi(fill.substr(3, 2), nullptr, 16) +
           std::stoi(fill.substr(5, 2), nullptr, 16);
  }

  SetPlot plot;
  std::vector<Element> elements;
};

TEST_F(NotePlotTest, SecondsAndOctavesAreMarkedAndNamed) {
  std::vector<std::string> seconds;
  for (const Element* e : Find("second")) seconds.push_back(e->text);
  EXPECT_EQ(seconds, (std::vector<std::string>{"0 s", "1 s", "2 s", "3 s", "4 s", "5 s", "6 s", "7 s", "8 s",
                                               "9 s", "10 s"}));
  EXPECT_NEAR(SecondX("10 s") - SecondX("0 s"), kRollWidth, 1e-6);
  // From the C at or below the lowest note (A2) to the C above the highest
  // (C#5): C2 to C5 named, a semitone kSemitoneHeight high.
  std::vector<std::string> octaves;
  for (const Element* e : Find("octave")) octaves.push_back(e->text);
  EXPECT_EQ(octaves, (std::vector<std::string>{"C2", "C3", "C4", "C5"}));
  EXPECT_NEAR(OctaveY("C4") - OctaveY("C5"), 12 * kSemitoneHeight, 0.01);
  EXPECT_EQ(Find("octave-line").size(), 5u);
  EXPECT_EQ(Find("title").at(0)->text, "Song <1> & more");
}

TEST_F(NotePlotTest, BarsSitAtTheirTimeAndPitchShadedByLoudness) {
  const std::vector<const Element*> bars = Bars(0);
  // The first note in two pieces (its loudness falls at 2 s), the slide in
  // two (its pitch rises at 5 s).
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_NEAR(Num(bars[0], "x"), SecondX("1 s"), 0.01);
  EXPECT_NEAR(Num(bars[0], "x") + Num(bars[0], "width"), SecondX("2 s"), 0.01);
  EXPECT_NEAR(Num(bars[1], "x"), SecondX("2 s"), 0.01);
  EXPECT_NEAR(Num(bars[1], "x") + Num(bars[1], "width"), SecondX("3 s"), 0.01);
  EXPECT_EQ(Attr(bars[0], "data-key"), "69");
  EXPECT_EQ(Attr(bars[0], "data-frame"), std::to_string(kSecond));
  // A4's row: nine semitones above C4's line, its bar one semitone high.
  EXPECT_NEAR(Num(bars[0], "y") + Num(bars[0], "height"), OctaveY("C4") - 9 * kSemitoneHeight, 0.01);
  EXPECT_NEAR(Num(bars[0], "height"), kSemitoneHeight, 0.01);
  EXPECT_EQ(Num(bars[0], "y"), Num(bars[1], "y"));
  EXPECT_GT(Lightness(bars[1]), Lightness(bars[0])) << "the softer piece is paler";
  // The slide: C5 on its line, then a semitone higher from 5 s.
  EXPECT_NEAR(Num(bars[2], "y") + Num(bars[2], "height"), OctaveY("C5"), 0.01);
  EXPECT_NEAR(Num(bars[3], "y"), Num(bars[2], "y") - kSemitoneHeight, 0.01);
  EXPECT_NEAR(Num(bars[3], "x"), SecondX("5 s"), 0.01);
  // The triangle's A2 in a colour of its own.
  const std::vector<const Element*> triangle = Bars(2);
  ASSERT_EQ(triangle.size(), 1u);
  EXPECT_NEAR(Num(triangle[0], "y") + Num(triangle[0], "height"), OctaveY("C2") - 9 * kSemitoneHeight, 0.01);
  EXPECT_NE(Attr(triangle[0], "fill"), Attr(bars[0], "fill"));
}

TEST_F(NotePlotTest, DrumsHaveLanesBelowAndTheLoopIsMarked) {
  const std::vector<const Element*> lanes = Find("lane");
  ASSERT_EQ(lanes.size(), 1u);
  EXPECT_EQ(lanes[0]->text, "noise");
  const std::vector<const Element*> hit = Bars(3);
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_GT(Num(hit[0], "y"), OctaveY("C2")) << "below the lowest octave";
  // In the lane its name stands beside (the name 3 units above the lane's foot).
  EXPECT_NEAR(Num(hit[0], "y") + Num(hit[0], "height"), Num(lanes[0], "y") + 3, 0.01);
  EXPECT_NEAR(Num(hit[0], "x"), SecondX("8 s"), 0.01);
  const std::vector<const Element*> loop = Find("loop");
  ASSERT_EQ(loop.size(), 1u);
  EXPECT_NEAR(Num(loop[0], "x"), SecondX("2 s"), 0.01);
  EXPECT_NEAR(Num(loop[0], "x") + Num(loop[0], "width"), SecondX("7 s"), 0.01);
  EXPECT_EQ(Find("loop-label").at(0)->text, "loop");
  std::vector<std::string> legend;
  for (const Element* e : Find("voice")) legend.push_back(e->text + "/" + Attr(e, "data-voice"));
  EXPECT_EQ(legend, (std::vector<std::string>{"pulse 1/0", "pulse 2/1", "triangle/2", "noise/3"}));
}

TEST(NotePlot, LongSongsAreMarkedInWiderSteps) {
  Score score;
  score.frames = 200 * kSecond;
  const SetPlot plot = LayOutNotePlot(score, NotePlotFacts{"", std::nullopt});
  std::vector<std::string> seconds;
  for (const PlotText& t : plot.texts)
    if (std::string(t.tag.role) == "second") seconds.push_back(t.text);
  EXPECT_EQ(seconds, (std::vector<std::string>{"0 s", "30 s", "1:00", "1:30", "2:00", "2:30", "3:00"}));
  for (const PlotRect& r : plot.rects) EXPECT_NE(std::string(r.tag.role), "loop");
}

}  // namespace
