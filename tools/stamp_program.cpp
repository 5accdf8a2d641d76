// tasto-stamp FILE...: writes into each program file the checksum its start-up check
// expects (see src/material/program_stamp.h). A file without the stamp slot is left alone
// (it holds no check); a file with the marker more than once cannot be stamped safely and
// fails the build.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "material/program_stamp.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: tasto-stamp FILE...\n";
    return 2;
  }
  const std::string_view marker(reinterpret_cast<const char*>(tasto::kStampMarker.data()),
                                tasto::kStampMarker.size());
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    std::string file;
    {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::cerr << path << ": cannot read\n";
        return 1;
      }
      file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t first = file.find(marker);
    if (first == std::string::npos) continue;
    const std::optional<std::size_t> value = tasto::FindStampValue(file, marker);
    if (!value) {
      std::cerr << path << ": the stamp marker occurs more than once\n";
      return 1;
    }
    const std::uint64_t checksum = tasto::ProgramChecksum(file, *value);
    char bytes[tasto::kStampValueSize];
    for (std::size_t b = 0; b < tasto::kStampValueSize; ++b)
      bytes[b] = static_cast<char>((checksum >> (8 * b)) & 0xFF);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(*value));
    out.write(bytes, sizeof bytes);
    out.flush();
    if (!out) {
      std::cerr << path << ": cannot write the stamp\n";
      return 1;
    }
  }
  return 0;
}
