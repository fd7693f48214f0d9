// make_gif_corpus OUTDIR: writes the GIF test corpus into OUTDIR, one file
// each, and the list of their names last (so that the list's presence
// means the corpus is whole).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "gif_corpus.hpp"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_gif_corpus OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  try {
    std::filesystem::create_directories(dir);
    std::string manifest;
    for (const gif_fixtures::CorpusFile &f : gif_fixtures::corpus()) {
      std::ofstream out(dir / f.name, std::ios::binary);
      out.write(reinterpret_cast<const char *>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + (dir / f.name).string());
      manifest += f.name + '\n';
    }
    std::ofstream list(dir / gif_fixtures::kCorpusManifest);
    list << manifest;
    if (!list) throw std::runtime_error("cannot write the list in " + dir.string());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "make_gif_corpus: %s\n", e.what());
    return 1;
  }
  return 0;
}
