// Writes the fuzz targets' seeds: archives of each kind the reader's tests build, and
// packed streams prefixed with their unpacked size for the decoder alone.
#include "tests/data/ArchiveKit.h"

#include <cstdio>
#include <string>

using namespace kit;

namespace {

// The bytes this stream decodes to must equal literalContent for the same string, so change the
// two together.
Bytes literalStream(const std::string& s)
{
    StreamWriter w;
    w.lzTables(flatLzLengths());
    for (char c : s)
        w.literal(uint8_t(c));
    w.match(10, 3);
    // 256 repeats the last length and distance: again 10 bytes from 3 back.
    w.symbol(256);
    // A two-byte match, its distance completed by the extra bits: 6 here.
    w.symbol(262);
    w.extra(1, 2);
    return w.finish();
}

// Needs at least three characters, as the first copy reaches back 3. "abcdef" gives 6 + 20 + 2 =
// 28 bytes.
Bytes literalContent(const std::string& s)
{
    Bytes b = text(s);
    for (int n : {10, 10}) {
        // Byte by byte, because a length of 10 at distance 3 rereads bytes this copy has just
        // appended.
        for (int i = 0; i < n; ++i)
            b.push_back(b[b.size() - 3]);
    }
    b.push_back(b[b.size() - 6]);
    b.push_back(b[b.size() - 6]);
    return b;
}

Bytes audioStream()
{
    StreamWriter w;
    std::vector<uint8_t> lengths(257 * 3, 0);
    // Symbols 0, 8, ... 256 get 6-bit codes: 33 per channel, within the 64 possible.
    for (int ch = 0; ch < 3; ++ch)
        for (int s = 0; s < 257; s += 8)
            lengths[size_t(257 * ch + s)] = 6;
    w.audioTables(3, lengths);
    // Channels take turns as in the decoder, 30 symbols each. Values stop at 248, so the table
    // switch, 256, never appears.
    for (int i = 0; i < 90; ++i)
        w.md[i % 3].write(w.bits, (i * 8) % 256);
    return w.finish();
}

void save(const std::string& dir, const std::string& name, const Bytes& b)
{
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make-seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

} // namespace

// Low byte first, as the unpack target reads it: 28 becomes 1C 00 00.
Bytes sized(uint32_t size, const Bytes& packed)
{
    Bytes b = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16)};
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-seeds ARCHIVE-DIRECTORY STREAM-DIRECTORY\n");
        return 2;
    }
    std::string dir = argv[1];
    std::string streams = argv[2];
    save(streams, "lz", sized(uint32_t(literalContent("abcdef").size()), literalStream("abcdef")));
    save(streams, "audio", sized(90, audioStream()));
    Bytes content = literalContent("abcdef");
    Entry packed = compressed("a", literalStream("abcdef"), content);
    Entry plain = stored("a", text("stored content"));
    Entry secret = stored("a", text("enciphered stored content"));
    // The reader target tries only this passphrase, so both must match.
    secret.packed = encipher(secret.packed, "password");
    secret.flags = 0x0004;
    Entry secretPacked = compressed("a", encipher(literalStream("abcdef"), "password"), content, 0x0004);
    Entry audio = compressed("a", audioStream(), {});
    // No content was passed, so the size is set by hand: 90 symbols, one byte each.
    audio.unpackedSize = 90;
    ArchiveOptions solid;
    solid.mainFlags = 0x0008;
    // The reader target asks for this name literally.
    Entry second = compressed("three", literalStream("ghi"), literalContent("ghi"), 0x0010);

    save(dir, "stored.job", archive({otherBlock(0x75, text("note"), false), fileBlock(plain)}));
    save(dir, "packed.job", archive({fileBlock(packed)}));
    save(dir, "secret.job", archive({fileBlock(secret)}));
    save(dir, "secret-packed.job", archive({fileBlock(secretPacked)}));
    save(dir, "audio.job", archive({fileBlock(audio)}));
    save(dir, "solid.job", archive({fileBlock(packed), fileBlock(second)}, solid));
    return 0;
}
