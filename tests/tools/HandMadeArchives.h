// Archives assembled by hand for the archive tool's tests, and checks on what it wrote.
#pragma once

#include "tests/data/ArchiveKit.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

constexpr uint32_t someTime = 0x5A2E7B49; // 2025-01-14 15:26:18, local time

kit::Entry unixEntry(const std::string& name, const std::string& content, uint32_t mode, uint32_t time = someTime);
kit::Entry dosEntry(const std::string& name, const std::string& content, uint32_t attributes, uint8_t host = 0);
kit::Bytes archiveOf(const std::vector<kit::Entry>& entries, uint16_t mainFlags = 0);
// An entry of `size` bytes of 'a' from a packed stream of well under a megabyte.
kit::Entry largeEntry(const std::string& name, uint32_t size);

void put(const TempDir& dir, const std::string& name, const kit::Bytes& bytes);
// The files and links below root, as paths relative to it.
std::set<std::string> filesIn(const std::filesystem::path& root);
bool has(const std::string& text, const std::string& part);
