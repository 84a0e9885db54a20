// A small process beside the show that puts the X desktop's display mode back when the
// show ends with its own mode still in force: killed, crashed, or ended by its watchdog
// while a frame was stuck in the driver.
#pragma once

// Records the desktop's layout and starts the watcher, when the show will talk to an X
// server with display modes. Call it before any thread exists: the watcher is a fork
// of this process and uses Xlib.
void startModeWatcher();

// Tells the watcher whether a display mode of the show's is in force, so that only
// then is the desktop's put back.
void noteShowModeInForce(bool inForce);

// Runs a watcher on `show`, one end of a stream socket whose other end the show holds:
// sends one byte when the layout is recorded, takes '1' and '0' for noteShowModeInForce,
// and on end of stream after a '1' puts the recorded layout back. Returns when done.
void watchDisplayMode(int show);
