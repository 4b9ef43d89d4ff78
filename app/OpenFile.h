#ifndef OPENFILE_H
#define OPENFILE_H
/*
 * Opening a file to read it.  Only a regular file (or a link to one) holds
 * something a loader could read: a folder, a FIFO, a device and the like
 * count as files that cannot be opened, and opening one never blocks.
 */
#include <cstdio>

/* The open stream, or NULL when the path cannot be opened or is not a
 * regular file, with errno set to say why (EISDIR for a folder, EINVAL for
 * any other entry that is not a regular file, ENOMEM only where the system
 * lacked the memory); mode is a reading mode of fopen ("r", "rb"). */
FILE *open_readable_file(const char *path, const char *mode);

#endif /* OPENFILE_H */
