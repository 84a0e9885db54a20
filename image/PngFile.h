// PNG files: the stills the capture tool and the show write, and the icon.
#pragma once

#include <cstdint>
#include <string>

// Writes RGBA pixels given bottom row first (as GL reads them) as an upright RGB PNG.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp, std::string* error);
// Writes RGBA pixels given top row first as they are, transparency kept.
bool writeRgbaPng(const std::string& path, int width, int height, const uint8_t* rgbaTopDown, std::string* error);

// Reads an 8-bit RGB or RGBA PNG into RGBA, top row first; for tests and the contact sheet.
bool readPng(const std::string& path, int* width, int* height, std::string* rgbaTopDown, std::string* error);
