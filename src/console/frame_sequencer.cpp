// The two sequences as lists of events, made from the region's step cycles.
#include "console/frame_sequencer.h"

#include <array>
#include <span>

namespace chiptape {

namespace {

struct SequencerEvent {
  uint32_t cycle;  // from the reset
  FrameClocks clocks;
  bool irq;   // sets the frame IRQ flag unless inhibited
  bool wrap;  // the count goes back to 0
};

// In 4-step mode the flag is raised on three cycles in a row, around step 4
// and up to the wrap, so a $4015 read in the first two does not keep it clear.
constexpr std::array<SequencerEvent, 6> FourStepEvents(const RegionConstants& r) {
  return {{
      {r.steps[0], {true, false}, false, false},
      {r.steps[1], {true, true}, false, false},
      {r.steps[2], {true, false}, false, false},
      {r.steps[3] - 1, {false, false}, true, false},
      {r.steps[3], {true, true}, true, false},
      {r.four_step_period, {false, false}, true, true},
  }};
}

// The 5-step mode's step 4 does nothing and has no entry.
constexpr std::array<SequencerEvent, 5> FiveStepEvents(const RegionConstants& r) {
  return {{
      {r.steps[0], {true, false}, false, false},
      {r.steps[1], {true, true}, false, false},
      {r.steps[2], {true, false}, false, false},
      {r.five_step_last, {true, true}, false, false},
      {r.five_step_period, {false, false}, false, true},
  }};
}

constexpr auto kNtscFour = FourStepEvents(kNtscConstants);
constexpr auto kNtscFive = FiveStepEvents(kNtscConstants);
constexpr auto kPalFour = FourStepEvents(kPalConstants);
constexpr auto kPalFive = FiveStepEvents(kPalConstants);

std::span<const SequencerEvent> Events(ConsoleRegion region, bool five_step) {
  if (region == ConsoleRegion::kPal) {
    if (five_step) return kPalFive;
    return kPalFour;
  }
  if (five_step) return kNtscFive;
  return kNtscFour;
}

}  // namespace

FrameClocks FrameSequencer::Write(uint8_t value) {
  five_step = (value & 0x80) != 0;
  irq_inhibit = (value & 0x40) != 0;
  if (irq_inhibit) irq_flag = false;
  count = 0;
  next = 0;
  if (five_step) return {true, true};
  return {};
}

uint32_t FrameSequencer::UntilNextEvent() const {
  return Events(region, five_step)[next].cycle - count;
}

FrameClocks FrameSequencer::Run(uint32_t cycles) {
  const auto events = Events(region, five_step);
  count += cycles;
  const SequencerEvent& event = events[next];
  if (count < event.cycle) return {};
  if (event.irq && !irq_inhibit) irq_flag = true;
  if (event.wrap) {
    count = 0;
    next = 0;
  } else {
    ++next;
  }
  return event.clocks;
}

}  // namespace chiptape
