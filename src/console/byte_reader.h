// A non-owning reference to the caller's CPU-memory read, through which the
// DMC fetches its sample bytes one at a time (so that bank switches made
// between fetches reach later bytes).
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace chiptape {

class ByteReader {
 public:
  // Refers to read, any callable as uint8_t(uint16_t address); read must
  // outlive the reader (a lambda written in the call that takes the reader does).
  template <class Read>
    requires(!std::same_as<std::remove_cvref_t<Read>, ByteReader> &&
             std::is_invocable_r_v<uint8_t, Read&, uint16_t>)
  ByteReader(Read&& read)  // NOLINT: converts implicitly, as a callback parameter should
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(read)))),
        call_([](void* object, uint16_t address) -> uint8_t {
          return (*static_cast<std::remove_reference_t<Read>*>(object))(address);
        }) {}

  // The byte at address in the CPU's memory map as it is now.
  uint8_t operator()(uint16_t address) const { return call_(object_, address); }

 private:
  void* object_;
  uint8_t (*call_)(void*, uint16_t);
};

}  // namespace chiptape
