// Where an installed show finds its default data set when started outside one.
#pragma once

#include <string>

// share/trox beside the running program's bin/ (<prefix>/bin/trox plays
// <prefix>/share/trox), so any install prefix works; empty when the program's
// own path cannot be read.
std::string installedDataDirectory();

// Whether dir holds a data set the show can play: its soundtrack data/5.mp3 is a
// regular file there, its names matched as the show matches them.
bool holdsDataSet(const std::string& dir);
