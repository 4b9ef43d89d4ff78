#ifndef OPENFILE_H
#define OPENFILE_H
/*
 * Opening a file to read it.  A folder opens for reading on this platform
 * but holds nothing a loader could read; it counts as a file that cannot be
 * opened, as it does where opening a folder fails.
 */
#include <cstdio>

/* The open stream, or NULL when the path cannot be opened or is a folder. */
FILE *open_readable_file(const char *path, const char *mode);

#endif /* OPENFILE_H */
