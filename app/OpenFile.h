#ifndef OPENFILE_H
#define OPENFILE_H
/*
 * Opening a file to read it.  Only a regular file (or a link to one) holds
 * something a loader could read: a folder, a FIFO, a device and the like
 * count as files that cannot be opened, and opening one never blocks.
 */
#include <cstdio>

/* The open stream, or NULL when the path cannot be opened or is not a
 * regular file; mode is a reading mode of fopen ("r", "rb"). */
FILE *open_readable_file(const char *path, const char *mode);

#endif /* OPENFILE_H */
