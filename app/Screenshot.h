// The screenshot key's picture: the frame in the back buffer, as a PNG in the
// user's pictures folder.
#pragma once

#include <cstdint>
#include <string>

// $XDG_PICTURES_DIR when it names a folder, else ~/Pictures when there is one, else
// `fallback`; a relative folder is taken from `fallback`. Arguments may be null.
std::string picturesFolder(const char* xdgPictures, const char* home, const std::string& fallback);

// The first free name of trox-<ms>.png, trox-<ms>-2.png, ... in `folder`.
std::string screenshotName(int32_t showMs, int attempt);

// Reads the back buffer's width x height pixels and writes them into `folder`, as
// the capture tool writes its stills; one line on standard error says where, or why not.
bool saveScreenshot(const std::string& folder, int32_t showMs, int width, int height);
