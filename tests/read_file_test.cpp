// Whole-file reading: files of every size read whole (or cut at the limit)
// in both forms, one room reused from a larger file to a smaller, files
// whose size the system does not know (a FIFO, /proc) read to their end,
// and the reasons for files that cannot be read.
#include "common/read_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace chiptape;
namespace fs = std::filesystem;

namespace {

class ReadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::path(CHIPTAPE_TEST_BINARY_DIR) / "read_file" / info->name();
    fs::remove_all(root);
    fs::create_directories(root);
  }
  // A file of `size` bytes that differ from one to the next.
  std::string Write(const std::string& name, size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 + i / 251);
    std::ofstream(root / name, std::ios::binary) << text;
    return text;
  }
  static std::string Text(const FileBytes& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  fs::path root;
  std::string error;
};

TEST_F(ReadFileTest, ReadsEverySizeWholeOrCutAtTheLimit) {
  // Around the first read's room (the size plus one) and the 64 KB steps a
  // read grows by once a file outgrows it.
  for (size_t size : {0u, 1u, 4095u, 65535u, 65536u, 65537u, 200000u}) {
    SCOPED_TRACE(size);
    const std::string text = Write("f.bin", size);
    const std::string path = (root / "f.bin").string();
    for (size_t limit : {size + 10, size + 1, size, size / 2}) {
      FileBytes bytes;
      std::vector<uint8_t> vector;
      ASSERT_TRUE(ReadFileBytes(path.c_str(), limit, bytes, error)) << error;
      ASSERT_TRUE(ReadFileBytes(path.c_str(), limit, vector, error)) << error;
      const std::string expected = text.substr(0, limit);
      EXPECT_EQ(Text(bytes), expected) << "limit " << limit;
      EXPECT_EQ(std::string(vector.begin(), vector.end()), expected) << "limit " << limit;
    }
  }
}

TEST_F(ReadFileTest, OneRoomTakesALargerFileThenASmallerOne) {
  const std::string large = Write("large.bin", 70000), small = Write("small.bin", 300);
  FileBytes bytes;
  ASSERT_TRUE(ReadFileBytes((root / "large.bin").c_str(), 1 << 20, bytes, error));
  EXPECT_EQ(Text(bytes), large);
  const uint8_t* room = bytes.data();
  ASSERT_TRUE(ReadFileBytes((root / "small.bin").c_str(), 1 << 20, bytes, error));
  EXPECT_EQ(Text(bytes), small);
  EXPECT_EQ(bytes.data(), room) << "the room is kept";
  bytes.Assign(reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(Text(bytes), "abc");
}

TEST_F(ReadFileTest, ReadsFilesOfUnknownSizeToTheirEnd) {
  // A FIFO has no size: it is read in growing room until its writer closes.
  const std::string fifo = (root / "pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string sent(300000, 'x');
  for (size_t i = 0; i < sent.size(); i += 97) sent[i] = static_cast<char>('a' + i % 26);
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << sent; });
  FileBytes bytes;
  EXPECT_TRUE(ReadFileBytes(fifo.c_str(), 1 << 20, bytes, error)) << error;
  writer.join();
  EXPECT_EQ(Text(bytes), sent);

  // The system reports 0 bytes for its own files, which hold more.
  std::vector<uint8_t> status;
  ASSERT_TRUE(ReadFileBytes("/proc/self/status", 1 << 20, status, error)) << error;
  const std::string text(status.begin(), status.end());
  EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(ReadFileTest, SaysWhyAFileCannotBeRead) {
  Write("plain.cfg", 10);
  const std::string fifo = (root / "pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    bool regular_only;
    const char* reason;
  } cases[] = {
      {"", false, "no file name given"},
      {(root / "missing").string(), false, "No such file or directory"},
      {root.string(), false, "Is a directory"},
      {root.string(), true, "Is a directory"},
      // No writer ever opens the FIFO: an open that waited for one would
      // wait for ever.
      {fifo, true, "not a regular file"},
      {"/dev/null", true, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileBytes bytes;
    bytes.Assign(reinterpret_cast<const uint8_t*>("old"), 3);
    EXPECT_FALSE(ReadFileBytes(c.path.c_str(), 100, bytes, error, c.regular_only));
    EXPECT_EQ(error, c.reason);
    EXPECT_TRUE(bytes.empty());
  }
  FileBytes bytes;
  EXPECT_TRUE(ReadFileBytes((root / "plain.cfg").c_str(), 100, bytes, error, true)) << error;
  EXPECT_EQ(bytes.size(), 10u);
  EXPECT_FALSE(ReadFileBytes(nullptr, 100, bytes, error));
  EXPECT_EQ(error, "no file name given");
}

}  // namespace
