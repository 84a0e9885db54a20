// Where the show finds its data set, and whether everything it loads is there.
#pragma once

#include <string>
#include <vector>

// The directory to play: the one asked for with --data, else the current one when
// it holds a data set, else the installed one beside the program, else the current one.
std::string chooseDataDirectory(const std::string& requested);

// The show's files missing from the current directory, as the show names them
// ("data\aula2.jpg"): meshes count as there when the archive that holds them is.
// Without music the soundtrack is not needed.
std::vector<std::string> missingShowFiles(bool withMusic);

// The one report for a data set with files missing from dir (as the viewer should
// read it: absolute), saying how to make one.
std::string missingDataSetText(const std::string& dir, const std::vector<std::string>& missing);
