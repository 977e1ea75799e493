// The PDF page converter on its own: the same child as "Korvi --pdf-to-svg"
// (the page on stdin, its SVG on stdout, the same limits), linked only with
// the conversion, so that each import starts it in a few milliseconds
// instead of loading the whole application's libraries.
#include <string>
#include <vector>

#include "SkiaBridge/pdf-import/pdf_page_svg.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  return skiabridge::run_pdf_to_svg_process(args);
}
