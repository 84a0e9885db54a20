// The hand-made archives of the archive tool's tests.
#include "tests/tools/HandMadeArchives.h"

#include "data/Crc32.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using kit::Bytes;
using kit::Entry;

// Builds archives in memory for the tests and looks at what ends up on disk. The entry builders
// fill in header fields on top of a kit entry, archiveOf turns the entries into one archive in the
// order given, and put writes its bytes into a test's directory. After the tool has run, filesIn
// and has serve to check the extracted names and the printed text.
Entry unixEntry(const std::string& name, const std::string& content, uint32_t mode, uint32_t time)
{
    Entry e = kit::stored(name, kit::text(content));
    e.hostOs = 3;
    e.attributes = mode;
    e.fileTime = time;
    return e;
}

Entry dosEntry(const std::string& name, const std::string& content, uint32_t attributes, uint8_t host)
{
    Entry e = kit::stored(name, kit::text(content));
    e.hostOs = host;
    e.attributes = attributes;
    e.fileTime = someTime;
    return e;
}

Bytes archiveOf(const std::vector<Entry>& entries, uint16_t mainFlags)
{
    std::vector<Bytes> blocks;
    for (const Entry& e : entries)
        blocks.push_back(kit::fileBlock(e));
    kit::ArchiveOptions o;
    o.mainFlags = mainFlags;
    return kit::archive(blocks, o);
}

// A failed ASSERT returns from this function only; the calling test carries on.
void put(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    ASSERT_TRUE(writeFileBytes(dir.path / name, bytes));
}

// A missing root gives an empty set, and directories are left out, so an empty one goes unseen.
std::set<std::string> filesIn(const fs::path& root)
{
    std::set<std::string> names;
    if (fs::exists(root))
        for (auto& e : fs::recursive_directory_iterator(root))
            if (!e.is_directory())
                names.insert(e.path().lexically_relative(root).string());
    return names;
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The size must be at least 259, which the first literal and match already produce. For 1000
// bytes, two repeats reach 775, a third would overshoot, and 225 literals fill the rest.
Entry largeEntry(const std::string& name, uint32_t size)
{
    kit::StreamWriter w;
    w.lzTables(kit::flatLzLengths());
    w.literal('a');
    w.match(258, 1);
    uint32_t made = 259;
    for (; made + 258 <= size; made += 258)
        w.symbol(256); // the last match again
    for (; made < size; ++made)
        w.literal('a');
    // The checksum is fed from one reused chunk of 1 MiB, so the full content never has to be in
    // memory.
    std::vector<uint8_t> chunk(1 << 20, 'a');
    uint32_t crc = crc32Start;
    for (uint32_t left = size; left > 0; left -= std::min<uint32_t>(left, uint32_t(chunk.size())))
        crc = crc32Update(crc, chunk.data(), std::min<uint32_t>(left, uint32_t(chunk.size())));
    Entry e = kit::compressed(name, w.finish(), {});
    e.unpackedSize = size;
    e.crc = crc32Finish(crc);
    e.hostOs = 0;
    return e;
}

