// Writing the default data set: pictures, the mesh archive and the soundtrack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MeshEntry {
    const char* name; // entry name inside the archive
    std::vector<uint8_t> bytes;
};

// Writes every picture of the slot table into dataDir, in parallel.
bool writePictures(const std::string& dataDir, std::string* error);
// The three meshes in the mesh format, as the archive stores them.
bool buildShowMeshes(std::vector<MeshEntry>* meshes, std::string* error);
// The archive: solid, compressed, encrypted with the archive passphrase setting.
bool writeMeshArchive(const std::string& path, const std::vector<MeshEntry>& meshes, std::string* error);
bool writeSoundtrackFile(const std::string& path, std::string* error);

// All of it under outDir: data/ with the pictures and 5.mp3, and blow.job.
bool writeDataSet(const std::string& outDir, std::string* error);
