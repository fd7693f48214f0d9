// The GIF corpus the tests compare with giflib: files of every kind the
// decoder meets in practice, made deterministically (by giflib's encoder,
// and by the fixtures' own LZW encoder for code sizes giflib does not
// write), so that no test depends on the GIF files a machine has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gif_fixtures {

struct CorpusFile {
  std::string name;  // a file name, ending in .gif
  std::vector<uint8_t> bytes;
};

// Every file of the corpus, in one fixed order. Throws std::runtime_error
// when giflib refuses a recipe.
std::vector<CorpusFile> corpus();

// The list of file names, one a line, written beside the files.
inline constexpr const char *kCorpusManifest = "corpus.txt";

}  // namespace gif_fixtures
