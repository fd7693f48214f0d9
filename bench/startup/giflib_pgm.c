/* The peer of gifdecode's start-up: giflib decoding a GIF file whole and
   writing each image's palette indices as OUTDIR/<n>.pgm, nothing else. */
#include <gif_lib.h>
#include <stdio.h>

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: giflib_pgm INPUT.gif OUTDIR\n");
    return 1;
  }
  int error = 0;
  GifFileType *gif = DGifOpenFileName(argv[1], &error);
  if (!gif) return 1;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return 2;
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage *im = &gif->SavedImages[i];
    char path[4096];
    snprintf(path, sizeof path, "%s/%d.pgm", argv[2], i);
    FILE *f = fopen(path, "wb");
    if (!f) {
      DGifCloseFile(gif, &error);
      return 1;
    }
    fprintf(f, "P5\n%d %d\n255\n", im->ImageDesc.Width, im->ImageDesc.Height);
    fwrite(im->RasterBits, 1, (size_t)im->ImageDesc.Width * (size_t)im->ImageDesc.Height, f);
    fclose(f);
  }
  DGifCloseFile(gif, &error);
  return 0;
}
