// waybook-bench-import-elements: peak memory of importing KMZ archives whose
// KML document is mostly empty elements ("<a/>", four bytes each), against
// the size of the document, and of the same archives of real placemarks.
//
//   waybook-bench-import-elements [--sizes 1,4,16,64] [--dir D]
//
// Each import runs in a child process of its own and its peak resident
// memory (ru_maxrss) is reported, with the outcome and the time. For each
// element document the bench also parses it into a DOM directly, without
// the count the import makes first: that is what an import of it cost
// before (1.14 GB at 64 MB). Target: the 64 MB element document is
// imported or refused at a peak of at most 400 MB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"
#include "import/kmz_reader.h"

namespace {

namespace fs = std::filesystem;
using namespace waybook;

std::string zipOf(const std::string& name, const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot make an archive");
  zip_source_t* entry = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (zip_file_add(archive, name.c_str(), entry, 0) < 0 || zip_close(archive) != 0) {
    throw std::runtime_error("cannot make an archive");
  }
  zip_source_open(buffer);
  zip_stat_t st;
  zip_source_stat(buffer, &st);
  std::string out(st.size, '\0');
  zip_source_read(buffer, out.data(), st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
}

// A KML document of about `bytes` bytes: empty elements, or placemarks.
std::string document(std::size_t bytes, bool placemarks) {
  std::string text = "<kml><Document>";
  text.reserve(bytes + 256);
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    if (placemarks) {
      text += "<Placemark><name>P" + std::to_string(i) + "</name><Point><coordinates>" +
              std::to_string(i % 360 - 180) + ".5," + std::to_string(i % 180 - 90) +
              ".25</coordinates></Point></Placemark>";
    } else {
      text += "<a/>";
    }
  }
  return text + "</Document></kml>";
}

struct Run {
  std::string outcome;
  double peakMb = 0;
  double seconds = 0;
};

// Runs `work` in a child process; its peak memory, time and what it said.
Run inChild(const std::function<std::string()>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::string said;
    try {
      said = work();
    } catch (const std::exception& e) {
      said = std::string("error: ") + e.what();
    }
    (void)!write(pipeFds[1], said.data(), said.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string said;
  char chunk[4096];
  for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) said.append(chunk, n);
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMb = usage.ru_maxrss / 1024.0;
  run.outcome = WIFEXITED(status) ? said : "killed by signal " + std::to_string(WTERMSIG(status));
  if (run.outcome.size() > 90) run.outcome = run.outcome.substr(0, 87) + "...";
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes = {1, 4, 16, 64};
  fs::path dir = fs::temp_directory_path() / "waybook-bench-elements";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--sizes") {
      sizes.clear();
      std::stringstream list(argv[i + 1]);
      for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stoul(item));
    } else if (option == "--dir") {
      dir = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: %s [--sizes 1,4,16,64] [--dir D]\n", argv[0]);
      return 2;
    }
  }
  fs::create_directories(dir);
  std::printf("%-10s %9s %10s %-26s %9s %8s  %s\n", "document", "MB", "KMZ KB", "how", "peak MB",
              "seconds", "outcome");
  for (const bool placemarks : {false, true}) {
    for (const std::size_t mb : sizes) {
      const fs::path file =
          dir / ((placemarks ? "placemarks-" : "elements-") + std::to_string(mb) + ".kmz");
      {
        const std::string kml = document(mb << 20, placemarks);
        WriteFileAtomically(file, zipOf("doc.kml", kml));
      }
      const double kmzKb = double(fs::file_size(file)) / 1024.0;
      const auto report = [&](const char* how, const Run& run) {
        std::printf("%-10s %9zu %10.1f %-26s %9.1f %8.2f  %s\n",
                    placemarks ? "placemarks" : "elements", mb, kmzKb, how, run.peakMb, run.seconds,
                    run.outcome.c_str());
        std::fflush(stdout);
      };
      report("import (ReadKmz)", inChild([&] {
               const TImportResult result = ReadKmz(ReadFileBytes(file), file.string());
               return std::to_string(result.Marks.size()) + " marks";
             }));
      if (!placemarks) {
        // What the import did before it counted: the whole document as a DOM.
        report("DOM without the count", inChild([&] {
                 std::string kml;
                 {
                   const std::string kmz = ReadFileBytes(file);
                   zip_error_t error;
                   zip_source_t* source =
                       zip_source_buffer_create(kmz.data(), kmz.size(), 0, &error);
                   zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
                   zip_stat_t st;
                   zip_stat_index(archive, 0, 0, &st);
                   kml.resize(st.size);
                   zip_file_t* entry = zip_fopen_index(archive, 0, 0);
                   zip_fread(entry, kml.data(), st.size);
                   zip_fclose(entry);
                   zip_discard(archive);
                 }
                 pugi::xml_document doc;
                 const auto parsed = doc.load_buffer_inplace(
                     kml.data(), kml.size(), pugi::parse_default | pugi::parse_doctype);
                 return std::string(parsed ? "parsed" : parsed.description());
               }));
      }
      fs::remove(file);
    }
  }
  return 0;
}
