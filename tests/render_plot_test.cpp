// The --plot picture: the SVG parses, names every slot with its numbers and
// its users, marks each point at its frame's place in the slot's box, and
// says what cannot be played; the PNG is a picture of the layout's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "render/reports/set_plot.h"
#include "wav_builder.h"
#include "xml_reader.h"

using namespace chiptape;

namespace {

using xml_test::Element;
using xml_test::ParseXml;

using wav::files;

// Builds a 16-bit tone that jumps between two levels at each frame. 45536 is -20000 as a signed
// 16-bit number, so the wave swings equally far both ways.
wav::Bytes Tone(size_t frames) {
  wav::Bytes data;
  for (size_t i = 0; i < frames; ++i) wav::Put16(data, static_cast<uint32_t>(i % 2 == 0 ? 20000 : 45536));
  return wav::Simple(1, 16, data);
}

// Sets up the same instrument set anew for each test: the configuration is loaded, laid out as a
// plot, written as SVG and read back into a list of elements. The tests then question those
// elements, so they depend on the class and data attributes in the SVG and not on its text as a
// whole.
class RenderPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table must be filled before the configuration is loaded, since the loader fetches its
    // files from it. The names hold "&" and "<", which XML must escape, UTF-8 no-break spaces, and
    // a control byte.
    files = {{"lead\xc2\xa0&\xc2\xa0<bass>.wav", Tone(1000)}, {"short.wav", Tone(3)}, {"bad\x01name.wav", Tone(40)}};
    // Slot 0 with three different points, slot 2 shorter than the box is
    // wide, slot 3 loaded but silent and played by the triangle, slot 5 with
    // a name that is not printable as it stands.
    const std::string config =
        "wave 0 { file: lead\xc2\xa0&\xc2\xa0<bass>.wav sample_start: 0.1 loop_start: 0.5 loop_end: 0.75 }\n"
        "wave 2 { file: short.wav sample_start: 0 loop_start: 0.34 loop_end: 1 freq_modifier: 2 }\n"
        "wave 3 { file: short.wav freq_modifier: 0 }\n"
        "wave 5 { file: bad\x01name.wav freq_modifier: 1.5 }\n"
        "mapping { Square0: 0 Square1: 0 Square2: 2 Square3: 2 Triangle: 3 Noise: 5 NoiseRandom: 7 }\n";
    LoadInstrumentConfigBytes(reinterpret_cast<const uint8_t*>(config.data()), config.size(), "set.cfg",
                              "", *set, nullptr, wav::FetchFromTable);
    plot = LayOutSetPlot(*set, "set.cfg");
    std::string error;
    // A failed assertion in SetUp keeps the test body from running, so the tests can count on
    // parsed elements.
    ASSERT_TRUE(ParseXml(FormatSetPlotSvg(plot), elements, error)) << error;
  }

  // Finds the elements whose class is exactly the role; an attribute with several class names
  // would not match. A slot of -1 takes all slots, and any other also drops elements that carry no
  // data-slot. The pointers lead into elements and hold only while that vector is unchanged.
  std::vector<const Element*> Find(const std::string& role, int slot = -1) const {
    std::vector<const Element*> found;
    for (const Element& e : elements) {
      auto c = e.attributes.find("class");
      if (c == e.attributes.end() || c->second != role) continue;
      auto s = e.attributes.find("data-slot");
      if (slot >= 0 && (s == e.attributes.end() || s->second != std::to_string(slot))) continue;
      found.push_back(&e);
    }
    return found;
  }

  // Demands exactly one match. Otherwise the answer is the number found, such as "(0 elements)",
  // so a missing or doubled label shows in the failure message.
  std::string TextOf(const std::string& role, int slot = -1) const {
    const auto found = Find(role, slot);
    return found.size() == 1 ? found[0]->text : "(" + std::to_string(found.size()) + " elements)";
  }

  std::unique_ptr<InstrumentSet> set = std::make_unique<InstrumentSet>();
  SetPlot plot;
  std::vector<Element> elements;
};

TEST_F(RenderPlotTest, SvgNamesEverySlotWithItsNumbersAndUsers) {
  ASSERT_EQ(elements[0].name, "svg");
  const std::string kNbsp = "\xc2\xa0";
  // U+FFFD in UTF-8, which stands in for the control byte in slot 5's name; XML 1.0 does not allow
  // that byte even when escaped.
  const std::string kReplaced = "\xef\xbf\xbd";
  const std::vector<std::string> titles = {
      "slot 0: lead" + kNbsp + "&" + kNbsp + "<bass>.wav", "slot 1: no file", "slot 2: short.wav",
      "slot 3: short.wav", "slot 4: no file", "slot 5: bad" + kReplaced + "name.wav",
      "slot 6: no file", "slot 7: no file"};
  // The titles are indexed by slot, so the list needs an entry for each of the kClassicWaveSlots.
  for (int slot = 0; slot < kClassicWaveSlots; ++slot) EXPECT_EQ(TextOf("slot-title", slot), titles[slot]);

  // The configuration gives the points as fractions of the length, and the plot shows frames: 0.1,
  // 0.5 and 0.75 of 1000 are 100, 500 and 750.
  EXPECT_EQ(TextOf("slot-numbers", 0), "1000 frames, freq_modifier 1; sample_start 100, loop_start 500, loop_end 750");
  // 0.34 of 3 frames is 1.02, which becomes frame 1. A loop_end of 1 is the frame count itself,
  // one past the last frame.
  EXPECT_EQ(TextOf("slot-numbers", 2), "3 frames, freq_modifier 2; sample_start 0, loop_start 1, loop_end 3");
  // Slot 5 sets no points in the configuration, so these come from the defaults.
  EXPECT_EQ(TextOf("slot-numbers", 5), "40 frames, freq_modifier 1.5; sample_start 0, loop_start 13, loop_end 40");
  EXPECT_EQ(TextOf("slot-users", 0), "played by Square0, Square1");
  EXPECT_EQ(TextOf("slot-users", 3), "played by Triangle");
  EXPECT_EQ(TextOf("slot-users", 7), "played by NoiseRandom (no voice)");
  EXPECT_EQ(TextOf("slot-users", 1), "no map entry");

  // Only slot 3 among the voiced slots is silent; the empty ones say so too.
  EXPECT_EQ(TextOf("silent", 3), "silent: its freq_modifier is not a positive number");
  EXPECT_EQ(TextOf("silent", 1), "silent: it holds no sound");
  EXPECT_TRUE(Find("silent", 0).empty());
  // Exactly one such line may exist. Slot 7 is empty as well, but its only user, NoiseRandom, has
  // no voice that would fall silent.
  EXPECT_EQ(TextOf("silent-voice"), "Triangle plays slot 3, which is silent: its freq_modifier is not a positive number");
  EXPECT_EQ(TextOf("map"),
            "map   Square0: 0   Square1: 0   Square2: 2   Square3: 2   Triangle: 3   Noise: 5   NoiseRandom: 7");
}

TEST_F(RenderPlotTest, SvgMarksEachPointWhereItsFrameLies) {
  const struct {
    int slot;
    uint32_t frames, sample_start, loop_start, loop_end;
  } cases[] = {{0, 1000, 100, 500, 750}, {2, 3, 0, 1, 3}, {3, 3, 0, 1, 3}, {5, 40, 0, 13, 40}};
  // Slot 3 is among the cases although it is silent: it holds a sound, so its wave and points are
  // still drawn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const auto box = Find("wave-box", c.slot);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]->attributes.at("data-frame"), std::to_string(c.frames));
    const double x = std::stod(box[0]->attributes.at("x"));
    const double width = std::stod(box[0]->attributes.at("width"));
    EXPECT_GT(width, 500.0);
    const std::pair<const char*, uint32_t> points[] = {
        {"sample_start", c.sample_start}, {"loop_start", c.loop_start}, {"loop_end", c.loop_end}};
    for (const auto& [role, frame] : points) {
      SCOPED_TRACE(role);
      const auto marks = Find(role, c.slot);
      ASSERT_EQ(marks.size(), 1u);
      const Element& mark = *marks[0];
      EXPECT_EQ(mark.attributes.at("data-frame"), std::to_string(frame));
      // A frame lies at its share of the box's width: loop_start 500 of 1000 is in the middle, and
      // loop_end 3 of 3 on the right edge. Working in double from width on avoids an integer
      // division, and the tolerance allows for rounded numbers in the SVG.
      EXPECT_NEAR(std::stod(mark.attributes.at("x1")), x + width * frame / c.frames, 0.01);
      // Equal ends make the mark an upright line.
      EXPECT_EQ(mark.attributes.at("x1"), mark.attributes.at("x2"));
    }
    // The loop is shaded between its two marks.
    const auto loop = Find("loop", c.slot);
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_NEAR(std::stod(loop[0]->attributes.at("x")), x + width * c.loop_start / c.frames, 0.01);
    // The tolerance is twice that of a mark, since a width depends on two positions that may each
    // be rounded.
    EXPECT_NEAR(std::stod(loop[0]->attributes.at("width")), width * (c.loop_end - c.loop_start) / c.frames, 0.02);
    EXPECT_EQ(Find("wave", c.slot).size(), 1u);
  }
  // A slot without sound has a box and no marks.
  EXPECT_EQ(Find("wave-box", 1).size(), 1u);
  EXPECT_TRUE(Find("sample_start", 1).empty());
  EXPECT_TRUE(Find("wave", 1).empty());
}

TEST_F(RenderPlotTest, WritesBothFormatsAndSaysWhyNot) {
  const std::string dir = CHIPTAPE_TEST_BINARY_DIR;
  std::string error;
  ASSERT_TRUE(WriteSetPlot(plot, PlotFormat::kPng, dir + "/plot_test.png", error)) << error;
  std::ifstream png(dir + "/plot_test.png", std::ios::binary);
  // 24 bytes reach just far enough: the 8 byte signature, the first chunk's length and type, then
  // the width at 16 and the height at 20.
  std::vector<unsigned char> head(24);
  png.read(reinterpret_cast<char*>(head.data()), 24);
  ASSERT_TRUE(png);
  EXPECT_EQ(std::string(head.begin(), head.begin() + 8), "\x89PNG\r\n\x1a\n");
  // PNG numbers are stored high byte first, unlike those in a WAV file.
  auto u32 = [&](size_t at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  EXPECT_EQ(u32(16), std::lround(plot.width));
  EXPECT_EQ(u32(20), std::lround(plot.height));

  ASSERT_TRUE(WriteSetPlot(plot, PlotFormat::kSvg, dir + "/plot_test.svg", error)) << error;
  std::ifstream svg(dir + "/plot_test.svg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(svg), {}), FormatSetPlotSvg(plot));

  for (PlotFormat format : {PlotFormat::kPng, PlotFormat::kSvg}) {
    // Cleared so that the second format cannot pass on the message left by the first.
    error.clear();
    EXPECT_FALSE(WriteSetPlot(plot, format, dir + "/no-such-folder/plot", error));
    EXPECT_EQ(error, "No such file or directory");
  }
  // The ending is compared without regard to case. A name that is nothing but ".svg" counts as
  // having no ending.
  EXPECT_EQ(PlotFormatOf("set.PNG"), PlotFormat::kPng);
  EXPECT_EQ(PlotFormatOf("a/b.svg"), PlotFormat::kSvg);
  EXPECT_EQ(PlotFormatOf(".svg"), std::nullopt);
  EXPECT_EQ(PlotFormatOf("set.pdf"), std::nullopt);
}

}  // namespace
