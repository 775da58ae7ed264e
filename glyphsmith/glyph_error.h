#pragma once
// The one error type of glyphsmith: it carries the message the user sees.

#include <stdexcept>
#include <string>

namespace glyphsmith {

class TGlyphError : public std::runtime_error {
 public:
  explicit TGlyphError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace glyphsmith
