// The stamp that lets a program file check itself: a marked 32-byte slot in the program's
// data, whose last 8 bytes the build fills after linking with a checksum of the whole file
// (computed with those 8 bytes taken as zero). Shared by the program and the stamping tool.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tasto {

inline constexpr std::size_t kStampMarkerSize = 24;
inline constexpr std::size_t kStampValueSize = 8;

// Bytes that occur nowhere else in a program file. The program never names this constant
// at run time (a second copy in its file would make the slot ambiguous): it reads the
// marker from its own slot.
inline constexpr std::array<std::uint8_t, kStampMarkerSize> kStampMarker = {
    0x8e, 0x1d, 'T',  'A',  'S',  'T',  'O',  0x00, 's',  't',  'a',  'm',
    'p',  0xf3, 0x92, 0x4b, 0x07, 0xc1, 0x5a, 0x66, 0xd0, 0x39, 0xab, 0x12};

// Where the checksum of the file lies: just after the one occurrence of the marker.
// Nothing when the marker is missing or occurs more than once.
inline std::optional<std::size_t> FindStampValue(std::string_view file, std::string_view marker) {
  const std::size_t first = file.find(marker);
  if (first == std::string_view::npos || file.find(marker, first + 1) != std::string_view::npos)
    return std::nullopt;
  const std::size_t value = first + marker.size();
  if (value + kStampValueSize > file.size()) return std::nullopt;
  return value;
}

// The checksum of a program file, fed in pieces of any size in file order, its stamp bytes
// taken as zero. The file is read as 8-byte words in the host's byte order (the last one
// padded with zeros); word i goes into lane i % 4, and each step of a lane is a bijection
// of its value, so any change of a single word, and so of any one byte, changes that lane.
// Four lanes keep four multiplications in flight where one chain would wait on each. The
// lanes and the file's size are folded together at the end, again by bijections.
class ProgramChecksumStream {
 public:
  // The stamp's 8 bytes are at this offset; it must be known before they are fed.
  void StampAt(std::size_t offset) { stamp_ = offset; }

  void Add(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n != 0 && held_ != 0) Hold(*p++), --n;
    while (n >= 8) {
      // Whole words that lie before the stamp (or after it) go in at once.
      std::size_t words = n / 8;
      if (stamp_ + kStampValueSize > fed_) {
        words = stamp_ > fed_ ? std::min(words, (stamp_ - fed_) / 8) : 0;
        if (words == 0) {  // this word holds stamp bytes
          for (int i = 0; i < 8; ++i) Hold(*p++);
          n -= 8;
          continue;
        }
      }
      MixWords(p, words);
      p += words * 8;
      n -= words * 8;
    }
    while (n != 0) Hold(*p++), --n;
  }

  // The stamp the fed bytes hold at the offset given (zero where they did not reach it).
  std::uint64_t Stored() const { return stored_; }

  std::uint64_t Finish() const {
    ProgramChecksumStream last = *this;
    if (last.held_ != 0) last.MixWord(last.word_);
    std::uint64_t h = 0xcbf29ce484222325ull ^ fed_;
    for (const std::uint64_t lane : last.lanes_) h = (h ^ lane) * kPrime;
    return h ^ (h >> 29);
  }

 private:
  static constexpr std::uint64_t kPrime = 0x100000001b3ull;

  static std::uint64_t Word(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);  // the byte order of the host; both sides agree
    return word;
  }

  void MixWord(const unsigned char* bytes) {
    std::uint64_t& lane = lanes_[words_++ & 3];
    lane = (lane ^ Word(bytes)) * kPrime;
  }

  void MixWords(const char* p, std::size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    fed_ += count * 8;
    for (; count != 0 && (words_ & 3) != 0; --count, bytes += 8) MixWord(bytes);
    std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    const std::size_t blocks = count / 4;
    for (const unsigned char* end = bytes + blocks * 32; bytes != end; bytes += 32) {
      a = (a ^ Word(bytes)) * kPrime;
      b = (b ^ Word(bytes + 8)) * kPrime;
      c = (c ^ Word(bytes + 16)) * kPrime;
      d = (d ^ Word(bytes + 24)) * kPrime;
    }
    lanes_ = {a, b, c, d};
    words_ += blocks * 4;
    for (count -= blocks * 4; count != 0; --count, bytes += 8) MixWord(bytes);
  }

  void Hold(char byte) {
    auto value = static_cast<unsigned char>(byte);
    if (fed_ >= stamp_ && fed_ < stamp_ + kStampValueSize) {
      stored_ |= static_cast<std::uint64_t>(value) << (8 * (fed_ - stamp_));
      value = 0;
    }
    word_[held_++] = value;
    ++fed_;
    if (held_ == 8) {
      MixWord(word_);
      held_ = 0;
      std::memset(word_, 0, sizeof word_);
    }
  }

  std::array<std::uint64_t, 4> lanes_ = {0x84222325cbf29ce4ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
                                         0x165667b19e3779f9ull};
  // Where the stamp lies; none until StampAt.
  std::size_t stamp_ = static_cast<std::size_t>(-1) - kStampValueSize;
  std::size_t fed_ = 0;    // bytes fed
  std::size_t words_ = 0;  // words mixed
  unsigned char word_[8] = {};
  std::size_t held_ = 0;  // bytes of word_ filled
  std::uint64_t stored_ = 0;
};

// The checksum of a whole program file whose stamp lies at value_offset.
inline std::uint64_t ProgramChecksum(std::string_view file, std::size_t value_offset) {
  ProgramChecksumStream stream;
  stream.StampAt(value_offset);
  stream.Add(file);
  return stream.Finish();
}

// The check of a program file read in pieces: finds the marker as the pieces come (also
// across their edges) and checksums the file in the same pass, so that the file is read
// once and never held whole.
class ProgramStampCheck {
 public:
  // The marker is 1 to kStampMarkerSize bytes.
  explicit ProgramStampCheck(std::string_view marker)
      : marker_size_(std::min(marker.size(), kStampMarkerSize)) {
    std::memcpy(marker_, marker.data(), marker_size_);
    // How far the marker may move on when the byte under its last one is c: to where c
    // stands last in the marker before its last byte, or past the byte if it stands nowhere.
    skip_.fill(static_cast<std::uint8_t>(marker_size_));
    for (std::size_t i = 0; i + 1 < marker_size_; ++i)
      skip_[static_cast<unsigned char>(marker_[i])] = static_cast<std::uint8_t>(marker_size_ - 1 - i);
  }

  void Add(std::string_view piece) {
    if (marker_size_ == 0) return;  // no marker to find: never intact
    // A marker that begins in the bytes kept from before and ends in this piece.
    const std::size_t kept = edge_size_;
    const std::size_t joined = std::min(piece.size(), marker_size_ - 1);
    std::memcpy(edge_ + kept, piece.data(), joined);
    Search(std::string_view(edge_, kept + joined), offset_ - kept, kept);
    // Those that lie in this piece.
    Search(piece, offset_, piece.size());
    checksum_.Add(piece);
    offset_ += piece.size();
    // The last marker size - 1 bytes are kept for the next piece's edge.
    const std::size_t keep = std::min(marker_size_ - 1, kept + piece.size());
    const std::string_view all(edge_, kept + joined);
    if (piece.size() >= keep) {
      std::memcpy(edge_, piece.data() + piece.size() - keep, keep);
    } else {
      std::memmove(edge_, all.data() + all.size() - keep, keep);
    }
    edge_size_ = keep;
  }

  // Once the whole file is in: the marker once, the stamp whole after it, and the stamp
  // equal to the checksum.
  bool Intact() const {
    return marker_size_ != 0 && markers_ == 1 && stamp_ + kStampValueSize <= offset_ &&
           checksum_.Stored() == checksum_.Finish();
  }

 private:
  // Counts the markers of text (at file offset at) that begin before its position limit.
  // The marker is tried at a position only when the byte under its last one matches, and
  // moves on by that byte's skip (most bytes of a file are in no marker: a whole marker's
  // length), so that a file's bytes are mostly passed over unread.
  void Search(std::string_view text, std::size_t at, std::size_t limit) {
    const std::size_t size = marker_size_;
    if (size == 0 || text.size() < size) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto last = static_cast<unsigned char>(marker_[size - 1]);
    const std::size_t end = std::min(limit, text.size() - size + 1);
    for (std::size_t i = 0; i < end; i += skip_[bytes[i + size - 1]]) {
      if (bytes[i + size - 1] != last || std::memcmp(bytes + i, marker_, size - 1) != 0) continue;
      if (++markers_ == 1) {
        stamp_ = at + i + size;
        checksum_.StampAt(stamp_);
      }
    }
  }

  char marker_[kStampMarkerSize] = {};
  std::size_t marker_size_;
  std::array<std::uint8_t, 256> skip_;
  ProgramChecksumStream checksum_;
  char edge_[2 * kStampMarkerSize] = {};
  std::size_t edge_size_ = 0;
  std::size_t offset_ = 0;  // bytes added
  std::size_t markers_ = 0;
  std::size_t stamp_ = 0;
};

}  // namespace tasto
