#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H
/*
 * Console stand-ins.  A process started from a shell or a script already has
 * its standard streams, so there is no console of its own to make.
 */

/* Asks for a console of the process's own; answers false when the process
 * already has one (always, here), so the streams stay as they are. */
bool PlatformAllocConsole();

/* Prints "Press any key to continue . . . " and waits for one key from the
 * terminal.  Returns at once when standard input is not a terminal or is at
 * its end, so scripts and CI never hang. */
void PlatformPause();

#endif /* PLATFORM_CONSOLE_H */
