// gifdecode INPUT.gif OUTDIR [--png OUT.png]
//
// Decodes INPUT.gif through the VM stand-in, the Java-side GIF reader and
// the library's parseImage, and writes each image's palette indices as
// OUTDIR/0.pgm, OUTDIR/1.pgm, ... (binary PGM, the image descriptor's size,
// maxval 255, one byte per pixel, rows top to bottom). --png also writes the
// first image in colour (RGBA, its transparent index clear), as far down as
// the decoder delivered rows of it: a header's claim alone writes nothing.
//
// Memory stays bounded by a row or two and the colour tables whatever size a
// header claims: each row is written to its place in the PGM as it arrives
// (interlaced rows too), the file being sized up front as a sparse file, and
// the PNG is made afterwards from the PGM, row by row, down to the last row
// delivered, so that its time and size follow the input too.
//
// Exit status: 0 when everything decoded; 1 when nothing could be (missing
// or unreadable file, not a GIF, a bad output folder); 2 when the file is
// damaged: what the decoder delivered is written, and the message says
// what was wrong.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"
#include "qn/qn_test.h"
#include "velk/awt/image/GifImageDecoder.hpp"

namespace {

struct Options {
  std::string input, outdir, png;
};

bool parseArgs(int argc, char **argv, Options *o) {
  std::vector<std::string> plain;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--png" && k + 1 < argc) {
      o->png = argv[++k];
    } else if (a.starts_with("--")) {
      return false;
    } else {
      plain.push_back(a);
    }
  }
  if (plain.size() != 2) return false;
  o->input = plain[0];
  o->outdir = plain[1];
  return true;
}

// Writes each image into its PGM as rows arrive.
class PgmWriter : public velk_gif::GifConsumer {
 public:
  PgmWriter(std::string outdir, bool keepFirst) : outdir_(std::move(outdir)), keepFirst_(keepFirst) {}
  ~PgmWriter() override { closeFile(); }

  bool imageStart(const velk_gif::GifImage &image) override {
    closeFile();
    path_ = outdir_ + "/" + std::to_string(image.index) + ".pgm";
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd_ < 0) return fail(path_ + ": " + std::strerror(errno));
    const std::string header =
        "P5\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    header_ = static_cast<off_t>(header.size());
    const off_t size = header_ + static_cast<off_t>(image.width) * image.height;
    if (::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()) ||
        ::ftruncate(fd_, size) != 0)
      return fail(path_ + ": " + std::strerror(errno));
    if (image.index == 0 && keepFirst_) {
      first_ = image;
      first_.model = nullptr;
      firstPath_ = path_;
      firstRows_ = 0;
    }
    return true;
  }

  bool row(const velk_gif::GifImage &image, int y, std::span<const uint8_t> pixels) override {
    const off_t at = header_ + static_cast<off_t>(y) * image.width;
    if (::pwrite(fd_, pixels.data(), pixels.size(), at) != static_cast<ssize_t>(pixels.size()))
      return fail(path_ + ": " + std::strerror(errno));
    if (image.index == 0) firstRows_ = std::max(firstRows_, y + 1);
    return true;
  }

  void imageEnd(const velk_gif::GifImage &image, velk_gif::ImageEnd end, int rows) override {
    if (end != velk_gif::ImageEnd::Complete && end != velk_gif::ImageEnd::Stopped)
      std::fprintf(stderr, "gifdecode: image %d: %s (%d of %d rows delivered)\n", image.index,
                   velk_gif::describe(end), rows, image.height);
    closeFile();
  }

  const std::string &error() const { return error_; }
  bool haveFirst() const { return !firstPath_.empty(); }
  const velk_gif::GifImage &first() const { return first_; }
  const std::string &firstPath() const { return firstPath_; }
  // Rows of the first image down to the last one delivered (an interlaced
  // image's rows not yet delivered between them are index 0).
  int firstRows() const { return firstRows_; }

 private:
  bool fail(const std::string &text) {
    if (error_.empty()) error_ = text;
    return false;
  }
  void closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string outdir_;
  bool keepFirst_;
  int fd_ = -1;
  off_t header_ = 0;
  std::string path_;
  std::string error_;
  velk_gif::GifImage first_;
  std::string firstPath_;
  int firstRows_ = 0;
};

// The first image in colour: its PGM's indices through the image's colour
// table, the transparent index transparent.
bool writePng(const PgmWriter &w, const std::string &out, std::string *error) {
  const velk_gif::GifImage &img = w.first();
  const int rows = w.firstRows();
  FILE *pgm = std::fopen(w.firstPath().c_str(), "rb");
  if (pgm == nullptr) {
    *error = w.firstPath() + ": " + std::strerror(errno);
    return false;
  }
  // Skip the header: "P5\n<w> <h>\n255\n".
  for (int lines = 0; lines < 3;) {
    const int c = std::fgetc(pgm);
    if (c == EOF) break;
    if (c == '\n') ++lines;
  }
  std::vector<uint8_t> indices(static_cast<size_t>(img.width) * static_cast<size_t>(rows), 0);
  const size_t got = std::fread(indices.data(), 1, indices.size(), pgm);
  std::fclose(pgm);
  std::fill(indices.begin() + static_cast<std::ptrdiff_t>(got), indices.end(), 0);
  uint32_t palette[256];
  for (int v = 0; v < 256; ++v) {
    const uint32_t c = static_cast<size_t>(v) < img.colors.size() ? img.colors[static_cast<size_t>(v)] : 0;
    palette[v] = (v == img.transparent ? 0u : 0xFF000000u) | (c & 0xFFFFFF);
  }
  const qn::test::PngImage image{static_cast<uint32_t>(img.width), static_cast<uint32_t>(rows),
                                 indices.data(), palette};
  if (!qn::test::write_png(out.c_str(), image)) {
    *error = out + ": cannot write the PNG";
    return false;
  }
  return true;
}

int run(const Options &o) {
  struct stat st {};
  if (::stat(o.outdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "gifdecode: %s: not a folder\n", o.outdir.c_str());
    return 1;
  }
  HObject *stream = java_io::openFile(o.input);
  if (stream == nullptr) {
    const auto e = vm::pending_exception();
    vm::clear_exception();
    std::fprintf(stderr, "gifdecode: %s: cannot open: %s\n", o.input.c_str(),
                 e && e->message ? e->message->c_str() : "unknown error");
    return 1;
  }
  PgmWriter writer(o.outdir, !o.png.empty());
  const velk_gif::DecodeResult r = velk_gif::decodeGif(stream, writer);
  java_io::close(stream);
  vm::clear_exception();

  int status = 0;
  if (!writer.error().empty()) {
    std::fprintf(stderr, "gifdecode: %s\n", writer.error().c_str());
    status = 1;
  } else if (r.status == velk_gif::DecodeStatus::Failed) {
    std::fprintf(stderr, "gifdecode: %s: %s\n", o.input.c_str(), r.message.c_str());
    return 1;
  } else if (r.status == velk_gif::DecodeStatus::Damaged) {
    std::fprintf(stderr, "gifdecode: %s: damaged: %s; wrote what was decoded\n", o.input.c_str(),
                 r.message.c_str());
    status = 2;
  }
  if (!o.png.empty()) {
    std::string error;
    if (!writer.haveFirst() || writer.firstRows() == 0) {
      std::fprintf(stderr, "gifdecode: %s: no %s for %s\n", o.input.c_str(),
                   writer.haveFirst() ? "row decoded" : "image", o.png.c_str());
      status = status != 0 ? status : 2;
    } else if (!writePng(writer, o.png, &error)) {
      std::fprintf(stderr, "gifdecode: %s\n", error.c_str());
      status = 1;
    }
  }
  std::printf("%s: %d image%s\n", o.input.c_str(), r.images, r.images == 1 ? "" : "s");
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!parseArgs(argc, argv, &o)) {
    std::fprintf(stderr, "usage: gifdecode INPUT.gif OUTDIR [--png OUT.png]\n");
    return 1;
  }
  const vm::Status started = vm::start();
  if (!started) {
    std::fprintf(stderr, "gifdecode: the VM did not start: %s\n", started.error.c_str());
    return 1;
  }
  vm::exit(run(o));
}
