#include "material/program_stamp.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tasto {
namespace {

// A marker of the test's own: the program's may stand only once in a program file, and the
// test program is one.
const std::string kMarker = std::string("\x01\xfe test slot marker \x7f") + std::string(3, '\x02');

// A file of random bytes with the slot at `at`, stamped as the build stamps it (and, for a
// file the build would refuse, a second copy of the marker at `second`).
std::string StampedFile(std::size_t size, std::size_t at, std::uint32_t seed,
                        std::optional<std::size_t> second = std::nullopt) {
  std::mt19937 random(seed);
  std::string file(size, '\0');
  for (char& byte : file) byte = static_cast<char>(random() & 0xFF);
  file.replace(at, kMarker.size() + kStampValueSize, kMarker + std::string(kStampValueSize, '\x5a'));
  if (second) file.replace(*second, kMarker.size(), kMarker);
  const std::uint64_t checksum = ProgramChecksum(file, at + kMarker.size());
  for (std::size_t b = 0; b < kStampValueSize; ++b)
    file[at + kMarker.size() + b] = static_cast<char>((checksum >> (8 * b)) & 0xFF);
  return file;
}

std::uint64_t StoredStampOf(const std::string& file, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t b = 0; b < kStampValueSize; ++b)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(file[at + b])) << (8 * b);
  return value;
}

// The check fed the file in pieces of the given sizes, in turn (the last one repeated).
bool IntactInPieces(const std::string& file, const std::vector<std::size_t>& sizes) {
  ProgramStampCheck check(kMarker);
  std::size_t at = 0;
  for (std::size_t i = 0; at < file.size(); ++i) {
    const std::size_t size = sizes[std::min(i, sizes.size() - 1)];
    check.Add(std::string_view(file).substr(at, size));
    at += size;
  }
  return check.Intact();
}

// Pieces that cut the marker, the stamp and the words at every kind of place: one byte,
// less than a word, less than the marker, the sizes the file layer reads, and mixed ones.
const std::vector<std::vector<std::size_t>> kPieces = {{1},     {3},         {7, 9}, {8},     {23},     {24},
                                                       {25, 5}, {31, 2, 40}, {4096}, {65536}, {1 << 20}};

TEST(ProgramStampCheck, FindsTheSlotAndItsChecksumWhereverThePiecesCutThem) {
  // Slots at the start, at odd places, across the words, and ending the file.
  for (const std::size_t size : {std::size_t{200}, std::size_t{70001}}) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{64}, size / 2 + 3, size - 32}) {
      const std::string file = StampedFile(size, at, static_cast<std::uint32_t>(size + at));
      for (const auto& pieces : kPieces)
        EXPECT_TRUE(IntactInPieces(file, pieces))
            << "size " << size << " slot at " << at << " pieces " << pieces[0];
      // Any byte changed (the marker's, the stamp's, any other) is found, in any pieces.
      for (const std::size_t changed : {std::size_t{0}, at, at + 23, at + 24, at + 31, size / 3, size - 1}) {
        std::string altered = file;
        altered[changed] = static_cast<char>(altered[changed] ^ 0x01);
        for (const auto& pieces : kPieces)
          EXPECT_FALSE(IntactInPieces(altered, pieces)) << "slot at " << at << ", byte " << changed;
      }
    }
  }
}

TEST(ProgramStampCheck, PassesOverPartsOfTheMarkerRightBeforeTheSlot) {
  // The marker's first bytes, its last bytes, and its repeated last byte, each just before
  // the slot, where a search that skips too far would miss the marker after them.
  for (const std::string& before :
       {kMarker.substr(0, kMarker.size() - 1), kMarker.substr(5), std::string(5, kMarker.back()),
        kMarker.substr(0, 3) + kMarker.substr(20)}) {
    std::string file = StampedFile(600, 300, 11);
    file.replace(300 - before.size(), before.size(), before);
    const std::uint64_t checksum = ProgramChecksum(file, 300 + kMarker.size());
    for (std::size_t b = 0; b < kStampValueSize; ++b)
      file[300 + kMarker.size() + b] = static_cast<char>((checksum >> (8 * b)) & 0xFF);
    for (const auto& pieces : kPieces) EXPECT_TRUE(IntactInPieces(file, pieces)) << before.size();
  }
}

TEST(ProgramStampCheck, RefusesAFileWithoutTheWholeSlotOrWithTwoMarkers) {
  const std::string file = StampedFile(1000, 400, 7);
  // Checksums that match the slot, but the marker is there twice: before it, after it.
  const std::string twice = StampedFile(1000, 400, 7, 100);
  const std::string twice_after = StampedFile(1000, 400, 7, 700);
  ASSERT_EQ(ProgramChecksum(twice_after, 424), StoredStampOf(twice_after, 424));
  for (const std::string& bad : {twice, twice_after, file.substr(0, 428), file.substr(0, 431),
                                 std::string("no slot at all"), std::string()})
    for (const auto& pieces : kPieces) EXPECT_FALSE(IntactInPieces(bad, pieces)) << bad.size();
}

TEST(ProgramChecksumStream, PiecesOfAnySizeGiveTheWholeFilesChecksum) {
  std::mt19937 random(3);
  std::string file(5000, '\0');
  for (char& byte : file) byte = static_cast<char>(random() & 0xFF);
  const std::uint64_t whole = ProgramChecksum(file, 1234);
  for (const auto& pieces : kPieces) {
    ProgramChecksumStream stream;
    stream.StampAt(1234);
    for (std::size_t at = 0, i = 0; at < file.size(); ++i) {
      const std::size_t size = pieces[std::min(i, pieces.size() - 1)];
      stream.Add(std::string_view(file).substr(at, size));
      at += size;
    }
    EXPECT_EQ(stream.Finish(), whole) << pieces[0];
  }
  // The stamp's bytes count as zero, every other byte counts, and so does the length.
  std::string other_stamp = file;
  other_stamp[1234 + 7] = static_cast<char>(other_stamp[1234 + 7] ^ 0x40);
  EXPECT_EQ(ProgramChecksum(other_stamp, 1234), whole);
  std::string other_byte = file;
  other_byte[1233] = static_cast<char>(other_byte[1233] ^ 0x40);
  EXPECT_NE(ProgramChecksum(other_byte, 1234), whole);
  EXPECT_NE(ProgramChecksum(file + std::string(1, '\0'), 1234), whole);
}

}  // namespace
}  // namespace tasto
