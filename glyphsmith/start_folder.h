#pragma once
// The folder glyphsmith works in, from its command line. By default every
// path derives from the executable's own folder (FExeDir); "-dir DIR", or a
// folder as the first argument, puts DIR in its place: the 16x16 and 20x20
// bitmaps, the output waybookTYP.TXT and the icon index DIR/../MarksIcons.

#include <string>
#include <vector>

namespace glyphsmith {

struct TStartFolder {
  // The folder in place of the executable's, absolute and ending with "/";
  // empty: the executable's own folder.
  std::string exeDir;
  // The other parameters, in their order, for the switches.
  std::vector<std::string> switches;
};

// "-dir DIR" anywhere names the folder (a later one wins); without it, a
// first argument that is a folder (and does not begin with "-") names it.
// Every other parameter is kept for the switches: a first argument that is
// no folder is passed over like any unknown parameter. Throws TGlyphError
// naming the folder when "-dir" gives no existing folder, and when "-dir" is
// the last parameter.
TStartFolder ReadStartFolder(const std::vector<std::string>& args);

}  // namespace glyphsmith
