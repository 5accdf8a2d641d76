// tastopisarz-text (--to-utf8 | --from-utf8) (FILE | -) [-o OUTPUT]
// Converts lesson material files between Mazovia and UTF-8.
#include <iostream>
#include <string>
#include <vector>

#include "material/text_convert.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tasto::RunTextConverter(args, std::cin, std::cout, std::cerr);
}
