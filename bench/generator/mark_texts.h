#pragma once
// Names and descriptions of generated categories and marks: Russian words in
// Windows-1251, with line breaks (CR LF) and the characters that need
// escaping in a datapacket (< > & ' " TAB and the backslash).

#include <string>
#include <vector>

#include "random_source.h"

namespace waybook::generator {

enum class MarkShapeKind { Point, Polyline, Polygon, None };

class MarkTexts {
 public:
  MarkTexts();

  // The name of the category at a 0-based position; names repeat with a
  // number once the word list is used up.
  std::string CategoryName(int index) const;
  std::string MarkName(RandomSource& random, MarkShapeKind shape) const;
  // One to three lines joined by CR LF; now and then longer than 1000 characters.
  std::string Description(RandomSource& random) const;
  // A description that holds every character the XML form escapes.
  std::string ShowcaseDescription() const;

 private:
  std::vector<std::string> categories_;
  std::vector<std::string> pointNouns_;
  std::vector<std::string> lineNouns_;
  std::vector<std::string> areaNouns_;
  std::vector<std::string> places_;
  std::vector<std::string> oddNames_;
  std::vector<std::string> sentences_;
  std::string near_;
  std::string from_;
  std::string to_;
  std::string numberSign_;
};

}  // namespace waybook::generator
