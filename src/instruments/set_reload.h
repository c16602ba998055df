// Loading an instrument set again while it plays: the files a set came from
// (its configuration and every WAV file it read or named) are looked at a few times a
// second, and once a change has held still the set is loaded afresh on a
// thread of its own, so the loop that keeps the sound going never waits for
// it. Whether to take the new set is the caller's: it swaps it in
// (SwapSet) between two blocks.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"

namespace chiptape {

// What stat says of a file, enough to tell that it changed: equal stamps,
// unchanged as far as can be told.
struct FileStamp {
  bool exists = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified_ns = 0, changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path (through symbolic links); exists is false
// when there is none to be had.
FileStamp StampOf(const std::string& path);

// A set as one load left it.
struct LoadedSet {
  std::shared_ptr<const InstrumentSet> set;  // what was loaded, problems or not
  std::vector<std::string> diagnostics;      // every problem, one line each (LoadInstrumentConfig's)
  // The configuration and the WAV files the set read (its slots' and its
  // DPCM recordings', and the recordings it could not read), with the
  // configuration's folder when the set has a problem; and their stamps as
  // they were when it read them (a file that changed while it was read
  // keeps the stamp from before, so the change is seen afterwards).
  std::vector<std::string> files;
  std::vector<FileStamp> stamps;
  bool clean() const { return diagnostics.empty(); }
};

// Loads the configuration at config_path with the files it names, every
// playable slot's running sums worked out (PrepareSums).
// known_files are the files of an earlier load, stamped before this one
// starts; pass none for a first load.
LoadedSet LoadSetFiles(const std::string& config_path, const std::vector<std::string>& known_files = {});

// How often the files are looked at, in microseconds.
constexpr uint64_t kSetPollUs = 200'000;

class SetReload {
 public:
  // Watches the files of loaded, the set loaded from config_path.
  SetReload(std::string config_path, const LoadedSet& loaded);
  SetReload(const SetReload&) = delete;
  SetReload& operator=(const SetReload&) = delete;
  // Waits for a load under way.
  ~SetReload();

  // Called often, with a steady clock in microseconds. At most every
  // kSetPollUs it stamps the files; a change from the last load's stamps
  // that is the same at two looks in a row starts a load, unless one is
  // under way.
  void Poll(uint64_t now_us);
  // Starts a load now (the player's r), unless one is under way.
  void Request();
  // Watches the set at config_path from now on, and starts its load at once
  // (a load under way for the old one is waited for and dropped).
  void SwitchTo(std::string config_path);
  // A load that has finished since the last call, if any. Its stamps are
  // the ones the next changes are seen against, whether its set is taken
  // or not.
  std::optional<LoadedSet> Collect();
  bool loading() const { return pending_.valid(); }

 private:
  void Start();
  std::string config_path_;
  std::vector<std::string> files_;
  std::vector<FileStamp> stamps_;  // of the last load
  std::vector<FileStamp> looked_;  // at the last look, when they differed from stamps_
  uint64_t last_look_us_ = 0;
  bool looked_once_ = false;
  std::future<LoadedSet> pending_;
};

}  // namespace chiptape
