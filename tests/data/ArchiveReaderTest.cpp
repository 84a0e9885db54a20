// The archive reader on archives assembled by hand: names, blocks, versions,
// ciphered entries, solid archives and damaged headers.
#include "data/ArchiveReader.h"

#include "ArchiveKit.h"
#include "tests/support/AddressSpace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using kit::Bytes;
using kit::Entry;

namespace {

// The outcome of one read. nullOnFailure has a meaning only when ok is 0: it is then true if the
// reader set the pointer to null and the size to 0, and it stays false after a success.
struct Read {
    int ok;
    Bytes data;
    bool nullOnFailure;
};

Read readFile(const std::string& path, const char* name, const char* passphrase)
{
    // Both outputs start with values a failing read must replace, a pointer that is not null and a
    // size of -1. A reader that fails without resetting them therefore shows up as nullOnFailure
    // being false.
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    int size = -1;
    int ok = readArchiveEntry(&data, &size, name, path.c_str(), passphrase);
    Read r{ok, {}, !ok && data == nullptr && size == 0};
    if (ok)
        r.data.assign(data, data + size);
    // A delivered buffer belongs to the caller and is released with free, after its bytes have
    // been copied. After a failure nothing is freed, because data could still hold the made-up
    // address from above.
    std::free(ok ? data : nullptr);
    return r;
}

// The reader takes a path, so the assembled bytes go through a temporary file. The passphrase is
// null unless a test gives one.
Read read(const Bytes& archive, const char* name, const char* passphrase = nullptr)
{
    return readFile(kit::writeTemp(archive), name, passphrase);
}

std::string str(const Bytes& b) { return {b.begin(), b.end()}; }

// A compressed stream of the given text as literals.
Bytes literalStream(const std::string& s)
{
    // With an empty string the loop adds nothing, and the stream holds tables but no literals. The
    // test of empty entries relies on that.
    kit::StreamWriter w;
    w.lzTables(kit::flatLzLengths());
    for (char c : s)
        w.literal(uint8_t(c));
    return w.finish();
}

Bytes threeStored()
{
    // The three names cover upper case, a backslash and an underscore, so one archive serves
    // requests that spell the same names differently.
    return kit::archive({kit::fileBlock(kit::stored("PETO.OB3", kit::text("peto bytes"))),
                         kit::fileBlock(kit::stored("dir\\nokat.ob3", kit::text("nokat bytes"))),
                         kit::fileBlock(kit::stored("data_3dgridi.ob3", kit::text("grid")))});
}

} // namespace

TEST(ArchiveReader, FindsStoredEntriesByTheMatchingRules)
{
    // The first four requests differ from the stored names in case or separator at most. The bare
    // nokat.ob3 and 3dgridi.ob3 must fail, since a request has to give the whole stored name,
    // directory part included.
    Bytes a = threeStored();
    struct Case {
        const char* request;
        const char* content; // null: not found
    } cases[] = {
        {"peto.ob3", "peto bytes"},    {"dir/nokat.ob3", "nokat bytes"}, {"DIR_NOKAT.OB3", "nokat bytes"},
        {"data\\3dgridi.ob3", "grid"}, {"nokat.ob3", nullptr},           {"3dgridi.ob3", nullptr},
        {"missing", nullptr},          {"", nullptr},
    };
    for (const Case& c : cases) {
        Read r = read(a, c.request);
        if (c.content) {
            EXPECT_EQ(r.ok, 1) << c.request;
            EXPECT_EQ(str(r.data), c.content) << c.request;
        } else {
            EXPECT_EQ(r.ok, 0) << c.request;
            // A miss has to reset the outputs just as a damaged entry does.
            EXPECT_TRUE(r.nullOnFailure) << c.request;
        }
    }
}

TEST(ArchiveReader, StoredNamesWithAWideFormMatchByTheirText)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, giving five bytes in all. As a plain C string this
    // literal would end at its first byte and the wide form would be lost.
    const std::string wide = "\0\x01\x70\x00\x65"s; // the zero, then a wide form
    // With nokat.ob3 in front, the stored name is 9 + 1 + 300 = 310 bytes long.
    const std::string longWide = "\0"s + std::string(300, '\x80'); // more than the reader holds
    Bytes a = kit::archive({kit::fileBlock(kit::stored("peto.ob3"s + wide, kit::text("peto bytes"))),
                            kit::fileBlock(kit::stored("nokat.ob3"s + longWide, kit::text("nokat bytes"))),
                            kit::fileBlock(kit::stored("after", kit::text("after")))});
    EXPECT_EQ(str(read(a, "peto.ob3").data), "peto bytes");
    EXPECT_EQ(str(read(a, "NOKAT.OB3").data), "nokat bytes");
    // Finding this entry shows that the reader gets past the 310-byte name before it and lands on
    // the next header.
    EXPECT_EQ(str(read(a, "after").data), "after");
    // The text before the zero must match in full, so a request one letter short finds nothing.
    EXPECT_EQ(read(a, "peto.ob").ok, 0);
}

TEST(ArchiveReader, MarkersAndTheMissingArchive)
{
    Bytes blocks = kit::fileBlock(kit::stored("a.txt", kit::text("alpha")));
    kit::ArchiveOptions alternative;
    alternative.alternativeMarker = true;
    EXPECT_EQ(str(read(kit::archive({blocks}, alternative), "a.txt").data), "alpha");

    Bytes wrong = kit::archive({blocks});
    wrong[0] = 'X';
    EXPECT_EQ(read(wrong, "a.txt").ok, 0);
    // Six bytes are one short of the seven-byte marker, so the file ends before it can be
    // recognised.
    EXPECT_EQ(read(Bytes(wrong.begin(), wrong.begin() + 6), "a.txt").ok, 0);
    EXPECT_EQ(readFile("/nonexistent/blow.job", "a.txt", nullptr).ok, 0);
}

TEST(ArchiveReader, EmptyEntryIsDeliveredWithSizeZero)
{
    // An empty entry has to be told apart from a missing one: ok is 1 although there are no bytes
    // to deliver.
    Read r = read(kit::archive({kit::fileBlock(kit::stored("empty", {}))}), "empty");
    EXPECT_EQ(r.ok, 1);
    EXPECT_TRUE(r.data.empty());
    Bytes packed = literalStream("");
    r = read(kit::archive({kit::fileBlock(kit::compressed("empty", packed, {}))}), "empty");
    EXPECT_EQ(r.ok, 1);
    EXPECT_TRUE(r.data.empty());
}

TEST(ArchiveReader, OtherBlocksAreSkippedAndASubBlockEndsTheSearch)
{
    Bytes a = kit::fileBlock(kit::stored("a", kit::text("first")));
    Bytes b = kit::fileBlock(kit::stored("b", kit::text("second")));
    // The last argument tells whether the block's bytes count as data after the header. The reader
    // has to step over both kinds by the right length, or it would take the text for the next
    // header.
    Bytes comment = kit::otherBlock(0x75, kit::text("a comment"), false);
    Bytes withData = kit::otherBlock(0x7A, kit::text("data that follows"), true);
    Bytes sub = kit::otherBlock(0x77, kit::text("sub"), true);

    EXPECT_EQ(str(read(kit::archive({comment, a, withData, comment, b}), "b").data), "second");
    EXPECT_EQ(str(read(kit::archive({a, sub, b}), "a").data), "first");
    // The block of type 0x77 ends the search: an entry before it is found, as the line above
    // shows, but one behind it is not, even though its own block is intact.
    EXPECT_EQ(read(kit::archive({a, sub, b}), "b").ok, 0);
    EXPECT_EQ(read(kit::archive({sub, a}), "a").ok, 0);
}

TEST(ArchiveReader, DataBeginsAfterTheWholeHeader)
{
    // The comments make both the file header and the main header longer than their fixed fields. A
    // reader that took the data to follow the name directly would deliver the comment's text
    // instead of file1.
    Entry e = kit::stored("FILE1.TXT", kit::text("file1\r\n"));
    e.headerExtra = kit::text("a file comment inside the header");
    kit::ArchiveOptions o;
    o.mainExtra = kit::text("an archive comment");
    Bytes a = kit::archive({kit::fileBlock(e), kit::fileBlock(kit::stored("FILE2.TXT", kit::text("two")))}, o);
    EXPECT_EQ(str(read(a, "file1.txt").data), "file1\r\n");
    EXPECT_EQ(str(read(a, "file2.txt").data), "two");
}

TEST(ArchiveReader, UnpackVersionMustBeThirteenToTwenty)
{
    // The rows stand on both sides of each limit: 12 fails and 13 reads, 20 reads and 21 fails.
    // The entry is otherwise the same each time, so the version alone decides.
    struct Case {
        uint8_t version;
        int ok;
    } cases[] = {{0, 0}, {12, 0}, {13, 1}, {15, 1}, {20, 1}, {21, 0}, {29, 0}, {255, 0}};
    for (const Case& c : cases) {
        Entry e = kit::stored("v", kit::text("versioned"));
        e.version = c.version;
        EXPECT_EQ(read(kit::archive({kit::fileBlock(e)}), "v").ok, c.ok) << int(c.version);
    }
}

TEST(ArchiveReader, DamagedOrShortDataFailsItsCheck)
{
    Entry badCrc = kit::stored("x", kit::text("content"));
    // One flipped bit in the recorded checksum is enough: the content itself is whole, but no
    // longer agrees with it.
    badCrc.crc ^= 1;
    Entry shortData = kit::stored("x", kit::text("content"));
    // Four bytes remain of the seven that the content has.
    shortData.packed.resize(4);
    Entry compressed = kit::compressed("x", literalStream("content"), kit::text("content"));
    Entry damaged = compressed;
    damaged.packed[damaged.packed.size() - 3] ^= 0x10; // inside the literals
    Entry cut = compressed;
    cut.packed.resize(cut.packed.size() / 2);
    for (const Entry* e : {&badCrc, &shortData, &damaged, &cut}) {
        Read r = read(kit::archive({kit::fileBlock(*e)}), "x");
        EXPECT_EQ(r.ok, 0);
        EXPECT_TRUE(r.nullOnFailure);
    }
    // The same stream without damage is read as well, so the failures above come from the damage
    // and not from the way the stream was built.
    EXPECT_EQ(str(read(kit::archive({kit::fileBlock(compressed)}), "x").data), "content");
}

TEST(ArchiveReader, CipheredEntriesNeedTheirPassphrase)
{
    // The cipher works on blocks of 16 bytes, so 17 bytes take up two of them, 32 bytes. The
    // reader has to cut the deciphered data back to the unpacked size.
    Bytes content = kit::text("seventeen bytes!!"); // not a whole number of cipher blocks
    Entry stored = kit::stored("s", content);
    stored.packed = kit::encipher(content, "lemonkit");
    stored.flags = 0x0004;
    // The stream is compressed first and enciphered afterwards, so the reader must decipher before
    // it unpacks. The flag 0x0004 marks an entry as enciphered.
    Entry packed = kit::compressed("c", kit::encipher(literalStream("compressed"), "lemonkit"),
                                   kit::text("compressed"), 0x0004);
    Entry oldVersion = kit::stored("o", content); // below 20: read as it stands
    oldVersion.flags = 0x0004;
    oldVersion.version = 15;
    Bytes a = kit::archive({kit::fileBlock(stored), kit::fileBlock(packed), kit::fileBlock(oldVersion)});

    // Passphrases are compared with regard to case, so lemonkiT fails. For an enciphered entry an
    // empty passphrase and a null one fail too.
    struct Case {
        const char* name;
        const char* passphrase;
        const char* content; // null: fails
    } cases[] = {
        {"s", "lemonkit", "seventeen bytes!!"}, {"s", "lemonkiT", nullptr}, {"s", "", nullptr},
        {"s", nullptr, nullptr},                {"c", "lemonkit", "compressed"}, {"c", "wrong", nullptr},
        {"o", "lemonkit", "seventeen bytes!!"},
    };
    for (const Case& c : cases) {
        Read r = read(a, c.name, c.passphrase);
        std::string label = std::string(c.name) + " / " + (c.passphrase ? c.passphrase : "(null)");
        if (c.content) {
            // A failed read leaves data empty, so comparing the content also catches a read that
            // should have succeeded.
            EXPECT_EQ(str(r.data), c.content) << label;
        } else {
            EXPECT_EQ(r.ok, 0) << label;
            EXPECT_TRUE(r.nullOnFailure) << label;
        }
    }
}

TEST(ArchiveReader, SolidArchiveDecodesTheEntriesBeforeTheWantedOne)
{
    // The second and third entries copy from the first: only a decoder that went
    // through the first can give them.
    kit::StreamWriter w;
    w.lzTables(kit::flatLzLengths());
    for (char c : std::string("solid "))
        w.literal(uint8_t(c));
    Bytes first = w.finish();
    // This writer takes state over from the first and writes no tables of its own, so its stream
    // means nothing without the one before it.
    kit::StreamWriter w2;
    w2.ld = w.ld;
    w2.dd = w.dd;
    // Copies six bytes from six bytes back, which is exactly the text "solid ".
    w2.match(6, 6);
    Bytes second = w2.finish();
    // The same bytes serve again: once the second entry is decoded, the last six bytes of the
    // history are "solid " once more.
    Bytes third = second;

    Entry e1 = kit::compressed("one", first, kit::text("solid "));
    // The flag 0x0010 says that the entry continues the one before it.
    Entry e2 = kit::compressed("two", second, kit::text("solid "), 0x0010);
    Entry e3 = kit::compressed("three", third, kit::text("solid "), 0x0010);
    Entry broken = e2;
    // The header still describes a good entry, but the two bytes left cannot be decoded to its
    // content.
    broken.packed = {0xFF, 0xFF};
    Entry storedMiddle = kit::stored("plain", kit::text("stored in between"));
    kit::ArchiveOptions solid;
    // The flag 0x0008 in the main header marks the whole archive as solid.
    solid.mainFlags = 0x0008;

    auto arch = [&](std::vector<Entry> es, const kit::ArchiveOptions& o) {
        std::vector<Bytes> blocks;
        for (const Entry& e : es)
            blocks.push_back(kit::fileBlock(e));
        return kit::archive(blocks, o);
    };
    EXPECT_EQ(str(read(arch({e1, e2, e3}, solid), "three").data), "solid ");
    // The stored entry must not enter the decoder's history. If it did, the copy from six bytes
    // back would give "etween", the end of its text, instead of "solid ".
    EXPECT_EQ(str(read(arch({e1, storedMiddle, e3}, solid), "three").data), "solid ");
    // The broken entry stands behind the wanted one, so it does not matter here. In the next check
    // it stands in front, and the history that the third entry needs cannot be built.
    EXPECT_EQ(str(read(arch({e1, broken, e3}, solid), "one").data), "solid ");
    EXPECT_EQ(read(arch({e1, broken, e3}, solid), "three").ok, 0);
    // Without the archive's solid flag the entries before are only skipped.
    EXPECT_EQ(read(arch({e1, e2, e3}, {}), "three").ok, 0);
    // In an archive that is not solid a broken entry in front does no harm, because it is stepped
    // over without being decoded.
    EXPECT_EQ(str(read(arch({broken, e1}, {}), "one").data), "solid ");
    // A later read starts afresh, though the decoder is kept: an entry that claims
    // to continue cannot reach what the read before left in it.
    ASSERT_EQ(str(read(arch({e1, e2}, solid), "two").data), "solid ");
    EXPECT_EQ(read(arch({e2}, solid), "two").ok, 0);
}

TEST(ArchiveReader, EveryCutOfAnArchiveFailsCleanlyUntilTheEntryIsWhole)
{
    Bytes packed = literalStream("the wanted entry, compressed");
    Bytes a = kit::archive({kit::otherBlock(0x75, kit::text("note"), false),
                            kit::fileBlock(kit::compressed("w", packed, kit::text("the wanted entry, compressed"))),
                            kit::fileBlock(kit::stored("after", kit::text("after")))});
    // The position just past the wanted entry: the full size less the size of the last block,
    // which is built a second time only to measure it.
    size_t entryEnd = a.size() - kit::fileBlock(kit::stored("after", kit::text("after"))).size();
    // Both ends are included, from an empty file to the whole archive. A cut exactly at entryEnd
    // must already succeed, since the reader needs nothing from the blocks behind the wanted
    // entry.
    for (size_t cut = 0; cut <= a.size(); ++cut) {
        Read r = read(Bytes(a.begin(), a.begin() + long(cut)), "w");
        ASSERT_EQ(r.ok, cut >= entryEnd ? 1 : 0) << "cut at " << cut;
    }
}

TEST(ArchiveReader, HostileHeaderValuesFailWithoutHarm)
{
    Bytes good = kit::archive({kit::fileBlock(kit::stored("name", kit::text("content")))});
    // The marker takes 7 bytes and the main header 13, so the first file block begins at byte 20.
    // The offsets added below count from there, and the values are stored low byte first: {0x04,
    // 0x01} is 260.
    const size_t file = 7 + 13; // first file block
    struct Case {
        const char* what;
        size_t offset;
        Bytes bytes;
    } cases[] = {
        {"block header size below 7", file + 5, {6, 0}},
        {"block header size 0", file + 5, {0, 0}},
        {"main header size 0", 7 + 5, {0, 0}},
        {"main header size huge", 7 + 5, {0xFF, 0xFF}},
        {"name size huge", file + 26, {0xFF, 0xFF}},
        {"name size 260", file + 26, {0x04, 0x01}},
        {"unpacked size beyond an int", file + 11, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"unpacked size 2 GB", file + 11, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"packed size huge", file + 7, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"method compressed", file + 25, {0x35}},
        {"type main", file + 2, {0x73}},
    };
    for (const Case& c : cases) {
        Bytes a = good;
        std::copy(c.bytes.begin(), c.bytes.end(), a.begin() + long(c.offset));
        Read r = read(a, "name");
        // Some of these changes may leave the entry readable, so success is allowed, but only with
        // the right content.
        EXPECT_TRUE(r.ok == 0 || str(r.data) == "content") << c.what;
        if (!r.ok) {
            EXPECT_TRUE(r.nullOnFailure) << c.what;
        }
    }
}

TEST(ArchiveReader, SizesThatTheArchiveCannotHoldFailBeforeAnyAllocation)
{
    // The value is 16 below 2^31 and so still fits an int. The reader cannot turn it down for its
    // range alone and has to compare it with what the archive holds.
    constexpr uint32_t claimed = 0x7FFFFFF0; // about 2 GiB
    Entry shortStored = kit::stored("e", kit::text("7 bytes"));
    shortStored.unpackedSize = claimed;
    Entry beyondTheFile = kit::compressed("e", literalStream("content"), kit::text("content"));
    beyondTheFile.unpackedSize = claimed;
    Bytes beyond = kit::archive({kit::fileBlock(beyondTheFile)});
    // The marker has 7 bytes, the main header 13, and the packed size stands 7 bytes into the file
    // header, which makes 27.
    const size_t packedSizeAt = 7 + 13 + 7;
    // Writes the claimed size low byte first, as F0 FF FF 7F.
    for (int i = 0; i < 4; ++i)
        beyond[packedSizeAt + size_t(i)] = uint8_t(claimed >> (8 * i));
    struct Case {
        const char* what;
        Bytes archive;
    } cases[] = {
        {"stored, packed below unpacked", kit::archive({kit::fileBlock(shortStored)})},
        {"packed size beyond the file", beyond},
    };
    for (const Case& c : cases) {
        std::string path = kit::writeTemp(c.archive);
        // The limit is half the claimed size, about 1 GiB, so a buffer of the claimed size would
        // not fit within it. The read has to fail in the ordinary way, with both outputs reset.
        EXPECT_TRUE(runsWithin(claimed / 2, [&] {
            Read r = readFile(path, "e", nullptr);
            return r.ok == 0 && r.nullOnFailure;
        })) << c.what;
    }
}

TEST(ArchiveReader, OverlongArgumentsFail)
{
    Bytes a = kit::archive({kit::fileBlock(kit::stored("n", kit::text("c")))});
    std::string path = kit::writeTemp(a);
    // A passphrase of 254 characters is the longest accepted. The entry is not enciphered, so it
    // is the length alone that makes the next call fail.
    EXPECT_EQ(readFile(path, "n", std::string(254, 'p').c_str()).ok, 1);
    EXPECT_EQ(readFile(path, "n", std::string(255, 'p').c_str()).ok, 0);
    EXPECT_EQ(readFile(path, std::string(260, 'n').c_str(), nullptr).ok, 0);
    EXPECT_EQ(readFile(std::string(260, '/'), "n", nullptr).ok, 0);
}
