#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H
/*
 * Console stand-ins.  A process started from a shell or a script already has
 * its standard streams, so there is no console of its own to make.
 */

/* Asks for a console of the process's own; answers false when the process
 * already has one (always, here), so the streams stay as they are. */
bool PlatformAllocConsole();

/* Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
 * that no file the program opens later takes one of them and receives what
 * is printed.  Call it first, before anything else opens a file. */
void PlatformOpenStandardStreams();

/* Prints "Press any key to continue . . . " and waits for one key from the
 * terminal.  Returns at once when standard input is not a terminal, is at
 * its end, or is a terminal whose foreground is another process group (a
 * run in the background), so scripts, CI and background jobs never hang. */
void PlatformPause();

#endif /* PLATFORM_CONSOLE_H */
