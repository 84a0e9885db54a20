// Screenshots: read back before the frame is presented, written whole under a new name.
#include "app/Screenshot.h"

#include "image/PngFile.h"
#include "output/StagedOutput.h"

#include <GL/gl.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The error_code overload reports a failed lookup instead of throwing, so a path that is missing
// or cannot be examined counts as no folder.
bool isFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string within(const std::string& base, const std::string& path)
{
    return std::filesystem::path(path).is_absolute() ? path : (std::filesystem::path(base) / path).string();
}

} // namespace

// Null and empty settings are passed over in the same way, and a candidate that is not an existing
// directory falls through to the next. The fallback is returned without being checked.
std::string picturesFolder(const char* xdgPictures, const char* home, const std::string& fallback)
{
    if (xdgPictures && *xdgPictures && isFolder(within(fallback, xdgPictures)))
        return within(fallback, xdgPictures);
    if (home && *home && isFolder(std::string(home) + "/Pictures"))
        return std::string(home) + "/Pictures";
    return fallback;
}

std::string screenshotName(int32_t showMs, int attempt)
{
    const std::string ms = std::to_string(showMs);
    return attempt <= 1 ? "trox-" + ms + ".png" : "trox-" + ms + "-" + std::to_string(attempt) + ".png";
}

bool saveScreenshot(const std::string& folder, int32_t showMs, int width, int height)
{
    // The sides are widened to size_t before they are multiplied, so the byte count is not worked
    // out in int.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glReadBuffer(GL_BACK);
    // Alignment 1 packs the rows with no padding between them, whatever was set earlier, so the
    // pixels fill exactly width * height * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // A name taken, even in the meantime, only moves the picture on to the next one.
    constexpr int attempts = 1000;
    std::string error;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const std::string path = (std::filesystem::path(folder) / screenshotName(showMs, attempt)).string();
        output::StagedFile file;
        // Failing to open or write ends the attempts at once; only a name found taken at the
        // commit is worth another try.
        if (!file.open(path, output::Existing::keep, &error) || !writePng(file.path(), width, height, rgba.data(), &error))
            break;
        if (file.commit(&error)) {
            std::fprintf(stderr, "trox: screenshot %s\n", path.c_str());
            return true;
        }
        // errno has to be read straight after the failed commit, before another call can change
        // it.
        if (errno != EEXIST)
            break;
        error = folder + ": every name for show time " + std::to_string(showMs) + " is taken";
    }
    std::fprintf(stderr, "trox: no screenshot: %s\n", error.c_str());
    return false;
}
