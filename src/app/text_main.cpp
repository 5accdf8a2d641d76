// tastopisarz-text (--to-utf8 | --from-utf8) (FILE | -) [-o OUTPUT]
// Converts lesson material files between Mazovia and UTF-8.
#include <iostream>

#include "app/text_tool.h"

int main(int argc, char** argv) {
  return tasto::app::RunTextTool({argv + 1, argv + argc}, std::cin, std::cout, std::cerr);
}
