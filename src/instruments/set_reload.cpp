// The watch over a set's files and the loads it starts.
#include "instruments/set_reload.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "instruments/instrument_config.h"

namespace chiptape {

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileStamp{};
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  stamp.changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return stamp;
}

namespace {

std::vector<FileStamp> StampsOf(const std::vector<std::string>& files) {
  std::vector<FileStamp> stamps;
  stamps.reserve(files.size());
  for (const std::string& file : files) stamps.push_back(StampOf(file));
  return stamps;
}

}  // namespace

LoadedSet LoadSetFiles(const std::string& config_path, const std::vector<std::string>& known_files) {
  std::vector<std::string> before_files = known_files;
  if (std::find(before_files.begin(), before_files.end(), config_path) == before_files.end()) {
    before_files.insert(before_files.begin(), config_path);
  }
  const std::vector<FileStamp> before = StampsOf(before_files);
  auto set = std::make_shared<InstrumentSet>();
  LoadedSet loaded;
  LoadInstrumentConfig(config_path.c_str(), *set, &loaded.diagnostics);
  // Here, on the loading thread, rather than at the first notes of each slot
  // in the loop that keeps the sound going.
  PrepareSums(*set);
  loaded.files.push_back(config_path);
  auto watch = [&](const std::string& name) {
    if (!name.empty() && std::find(loaded.files.begin(), loaded.files.end(), name) == loaded.files.end()) {
      loaded.files.push_back(name);
    }
  };
  for (const std::string& name : set->file_names) watch(name);
  const std::string folder = FolderOfPath(config_path);
  for (const DpcmRecording& recording : set->dpcm) {
    // One that could not be read has the name as written: it is looked for
    // where the loader looks first.
    const std::string& name = recording.file_name;
    const bool in_folder = recording.fault == RecordingFault::kNoFile && !name.empty() && name[0] != '/' &&
                           !folder.empty();
    watch(in_folder ? folder + "/" + name : name);
  }
  // A set with problems has its folder watched too (a file put there
  // changes it), so that a file it could not open is taken once it is there.
  if (!loaded.diagnostics.empty()) watch(folder.empty() ? "." : folder);
  for (const std::string& file : loaded.files) {
    const auto known = std::find(before_files.begin(), before_files.end(), file);
    loaded.stamps.push_back(known != before_files.end() ? before[known - before_files.begin()] : StampOf(file));
  }
  loaded.set = std::move(set);
  return loaded;
}

SetReload::SetReload(std::string config_path, const LoadedSet& loaded)
    : config_path_(std::move(config_path)), files_(loaded.files), stamps_(loaded.stamps) {}

SetReload::~SetReload() {
  if (pending_.valid()) pending_.wait();
}

void SetReload::Start() {
  if (pending_.valid()) return;
  looked_once_ = false;
  pending_ = std::async(std::launch::async,
                        [path = config_path_, files = files_] { return LoadSetFiles(path, files); });
}

void SetReload::Request() { Start(); }

void SetReload::SwitchTo(std::string config_path) {
  if (pending_.valid()) pending_.get();
  config_path_ = std::move(config_path);
  files_.clear();
  stamps_.clear();
  looked_.clear();
  Start();
}

void SetReload::Poll(uint64_t now_us) {
  if (pending_.valid() || now_us - last_look_us_ < kSetPollUs) return;
  last_look_us_ = now_us;
  std::vector<FileStamp> now = StampsOf(files_);
  if (now == stamps_) {
    looked_once_ = false;
    return;
  }
  // A file being written changes at every look; it is read once it stops.
  if (looked_once_ && now == looked_) {
    Start();
    return;
  }
  looked_ = std::move(now);
  looked_once_ = true;
}

std::optional<LoadedSet> SetReload::Collect() {
  if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return std::nullopt;
  }
  LoadedSet loaded = pending_.get();
  files_ = loaded.files;
  stamps_ = loaded.stamps;
  return loaded;
}

}  // namespace chiptape
