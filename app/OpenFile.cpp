#include "OpenFile.h"

#include <sys/stat.h>

FILE *open_readable_file(const char *path, const char *mode)
{
  FILE *fp = std::fopen(path, mode);
  struct stat st;
  if(fp != nullptr && (fstat(fileno(fp), &st) != 0 || S_ISDIR(st.st_mode)))
  {
    std::fclose(fp);
    fp = nullptr;
  }
  return fp;
}
