// Opens a project as a window does (completing or dropping an interrupted
// save) and prints what its tables hold, one line per category, for the test
// that kills saves at each of their system calls.

#include <cstdio>
#include <exception>
#include <string>

#include "database/project/project.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: waybook-project-state DIR\n");
    return 2;
  }
  try {
    waybook::MarksProject project;
    project.OpenProject(argv[1]);
    waybook::DataTable& cats = project.CDCats();
    waybook::DataTable& marks = project.CDMarks();
    for (cats.First(); !cats.Eof(); cats.Next()) {
      std::string line = cats.AsString(cats.Field("name")) + ":";
      for (marks.First(); !marks.Eof(); marks.Next())
        line += " " + marks.AsString(marks.Field("name"));
      std::printf("%s\n", line.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
