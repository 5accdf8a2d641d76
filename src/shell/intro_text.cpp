/*
 * Joins the introduction's pieces into numbered blocks during compilation, scrambling each
 * character by its block and position, and hands a block back at run time as a new plain string.
 */
#include "shell/intro_text.h"

#include <array>

#include "text/scrambled_text.h"

namespace tasto::intro_text {

namespace {

struct StoredBlockText {
  std::size_t length;
  std::array<char, kMaxBlockLength> chars;
};

constexpr std::array<StoredBlockText, kBlockCount> kStoredBlocks = []() consteval {
  std::array<StoredBlockText, kBlockCount> stored{};
  for (const Piece& piece : kPieces) {
    StoredBlockText& block = stored[piece.block - 1];
    for (char c : piece.text) {
      if (block.length == kMaxBlockLength) throw "an introduction block is longer than 255 characters";
      ++block.length;  // positions count from 1
      // Uses the length after the increment, so positions start at 1 as j does in UnscrambleBlock;
      // both sides must count alike.
      block.chars[block.length - 1] = ScrambleBlockChar(c, piece.block, block.length);
    }
  }
  return stored;
}();

}  // namespace

std::string_view StoredBlock(int block) {
  const StoredBlockText& stored = kStoredBlocks[block - 1];
  return {stored.chars.data(), stored.length};
}

std::string UnscrambleBlock(int block) {
  const std::string_view stored = StoredBlock(block);
  std::string plain(stored.size(), ' ');
  for (std::size_t j = 1; j <= stored.size(); ++j)
    plain[j - 1] = UnscrambleBlockChar(stored[j - 1], block, j);
  return plain;
}

}  // namespace tasto::intro_text
