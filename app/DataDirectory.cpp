// The data set's place and its completeness, checked before the window opens so a
// missing data set is one report rather than one per file.
#include "app/DataDirectory.h"

#include "app/DemoApp.h"
#include "app/InstalledData.h"
#include "assets/DemoScene.h"
#include "data/Settings.h"
#include "platform/HostFile.h"

#include <filesystem>

namespace {

bool present(const char* showPath)
{
    std::error_code error;
    return std::filesystem::is_regular_file(resolveHostPath(showPath), error);
}

} // namespace

std::string chooseDataDirectory(const std::string& requested)
{
    if (!requested.empty())
        return requested;
    // Started outside a data set (from the menu, in the home folder): play the
    // installed one, if there is one.
    const std::string installed = installedDataDirectory();
    if (!holdsDataSet(".") && holdsDataSet(installed))
        return installed;
    return ".";
}

std::vector<std::string> missingShowFiles(bool withMusic)
{
    std::vector<std::string> missing;
    if (withMusic && !present(DemoApp::musicPath))
        missing.emplace_back(DemoApp::musicPath);
    if (!present(archiveName)) {
        bool meshMissing = false;
        for (const SceneMeshFile& mesh : sceneMeshFiles)
            if (!present(mesh.path)) {
                missing.emplace_back(mesh.path);
                meshMissing = true;
            }
        if (meshMissing)
            missing.emplace_back(std::string(archiveName) + " (the archive that holds the meshes)");
    }
    for (const ScenePictureFile& picture : scenePictureFiles)
        if (!present(picture.path))
            missing.emplace_back(picture.path);
    return missing;
}

std::string missingDataSetText(const std::string& dir, const std::vector<std::string>& missing)
{
    std::string text = "The show's data set is missing or incomplete.\n";
    text += "Looked in: " + dir + "\n";
    text += "Not found:\n";
    for (const std::string& file : missing)
        text += "  " + file + "\n";
    text += "Make a data set with: trox-tool assets DIR\n";
    text += "and play it with: trox --data DIR";
    return text;
}
