/*
 * Checks a reference-counted string whose copies share one buffer until one of them is changed.
 * Buffer addresses and sharer counts tell sharing from copying, while capacities show when a
 * buffer was replaced and how large the new one is. Construction starts at a capacity of 32, but
 * growth takes just the length plus the terminator. Lengths and sharer counts have upper limits,
 * and the last tests go up to them and one step beyond.
 */
#include "base/RefString.h"

#include <gtest/gtest.h>
#include <string>

TEST(RefString, EmptyStringsOwnABufferOfCapacity32)
{
    RefString none;
    RefString blank("");
    for (const RefString* s : {&none, &blank}) {
        EXPECT_EQ(s->length(), 0);
        EXPECT_EQ(s->capacity(), 32);
        EXPECT_EQ(s->refCount(), 1);
        EXPECT_STREQ(s->cStr(), "");
    }
    EXPECT_NE(none.bufferAddress(), blank.bufferAddress());
}

TEST(RefString, ConstructorTakesCountOrWholeText)
{
    EXPECT_STREQ(RefString("data\\peto.ob3", 4).cStr(), "data");
    EXPECT_EQ(RefString("data\\peto.ob3", 4).capacity(), 32);
    EXPECT_EQ(RefString(nullptr).length(), 0);
    std::string longText(40, 'x');
    RefString s(longText.c_str());
    EXPECT_EQ(s.length(), 40);
    // Forty characters and the terminator; the minimum of 32 no longer matters.
    EXPECT_EQ(s.capacity(), 41);
}

TEST(RefString, CopiesShareUntilAppendedTo)
{
    RefString a("data\\");
    RefString b(a);
    EXPECT_EQ(a.bufferAddress(), b.bufferAddress());
    EXPECT_EQ(a.refCount(), 2);

    EXPECT_EQ(b.append("peto.ob3", -1), 13);
    EXPECT_NE(a.bufferAddress(), b.bufferAddress());
    // The text would have fitted into 32, but a shared buffer can't be written to, and its
    // replacement is sized exactly.
    EXPECT_EQ(b.capacity(), 5 + 8 + 1);
    EXPECT_STREQ(a.cStr(), "data\\");
    EXPECT_STREQ(b.cStr(), "data\\peto.ob3");
    EXPECT_EQ(a.refCount(), 1);
    EXPECT_EQ(b.refCount(), 1);
}

TEST(RefString, AssignmentReleasesAndShares)
{
    RefString a("one");
    RefString b("two");
    const StringBuffer* before = a.bufferAddress();
    a = a;
    EXPECT_EQ(a.bufferAddress(), before);
    EXPECT_EQ(a.refCount(), 1);
    b = a;
    EXPECT_EQ(b.bufferAddress(), before);
    EXPECT_EQ(a.refCount(), 2);
    EXPECT_STREQ(b.cStr(), "one");
}

TEST(RefString, AppendGrowsToExactlyTheNeededSize)
{
    RefString s("0123456789012345678901234567890"); // 31 characters, capacity 32
    EXPECT_EQ(s.append("a", -1), 32);
    EXPECT_EQ(s.capacity(), 33);
    EXPECT_EQ(s.append("b", 1), 33);
    EXPECT_EQ(s.capacity(), 34);
    // A count of zero and an empty text both add nothing, so the buffer doesn't grow either.
    EXPECT_EQ(s.append("zz", 0), 33);
    EXPECT_EQ(s.append("", -1), 33);
    EXPECT_EQ(s.capacity(), 34);
}

TEST(RefString, AppendingItsOwnCharactersDoublesIt)
{
    std::string expected = "abcdefghijklmnopqrstuvwxyz0123"; // 30: the second copy overflows capacity 32
    RefString s(expected.c_str());
    // The source lies in the buffer being outgrown: 61 bytes are needed and 32 are there. Its
    // characters have to be copied before that buffer goes.
    s.append(s.cStr());
    EXPECT_EQ(s.length(), 60);
    EXPECT_EQ(std::string(s.cStr()), expected + expected);

    RefString tail("xyz");
    tail.append(tail.cStr() + 1, 2);
    EXPECT_STREQ(tail.cStr(), "xyzyz");
}

TEST(RefString, FindLastAndSubstring)
{
    RefString path("data\\peto.ob3");
    EXPECT_EQ(path.findLast('\\'), 4);
    EXPECT_STREQ(path.substring(5).cStr(), "peto.ob3");
    EXPECT_EQ(RefString("peto").findLast('\\'), -1);
    EXPECT_EQ(RefString("\\peto").findLast('\\'), 0);

    // A negative start counts from the end, so -3 in eight characters starts at 5. One reaching
    // before the beginning gives an empty string, and a count that is too large stops at the end.
    struct Case {
        int16_t start, count;
        const char* expected;
    } cases[] = {{-3, -1, "ob3"}, {-20, -1, ""}, {4, 100, ".ob3"}, {8, -1, ""}, {0, 4, "peto"}, {2, 0, ""}};
    RefString name("peto.ob3");
    for (const Case& c : cases) {
        RefString sub = name.substring(c.start, c.count);
        EXPECT_STREQ(sub.cStr(), c.expected) << c.start << "," << c.count;
        EXPECT_NE(sub.bufferAddress(), name.bufferAddress());
        EXPECT_GE(sub.capacity(), 32);
    }
}

TEST(RefString, ReserveKeepsOrReplaces)
{
    RefString s("abc");
    EXPECT_EQ(s.reserve(31), 0);
    // Asking for the full 32 reports a replacement, though the capacity reads the same afterwards.
    EXPECT_EQ(s.reserve(32), 1);
    EXPECT_EQ(s.capacity(), 32);
    RefString shared(s);
    // Sharing forces a new buffer even for a small request, and the text's own length wins over
    // it: 3 + 1.
    EXPECT_EQ(shared.reserve(2), 1);
    EXPECT_EQ(shared.capacity(), 4);
    EXPECT_STREQ(shared.cStr(), "abc");
    EXPECT_EQ(s.refCount(), 1);
}

TEST(RefString, LimitsOfTheSixteenBitFieldsLeaveTheStringUnchanged)
{
    std::string big(RefString::maxLength, 'q');
    RefString s(big.c_str());
    EXPECT_EQ(s.length(), RefString::maxLength);
    EXPECT_EQ(s.append("x", -1), RefString::maxLength);
    EXPECT_EQ(s.capacity(), RefString::maxLength + 1);

    std::string tooBig(40000, 'w');
    EXPECT_EQ(RefString(tooBig.c_str()).length(), RefString::maxLength);
}

TEST(RefString, TheSharerCountNeverOverflows)
{
    RefString original("shared");
    // With the original this makes exactly the maximum number of sharers, so the next copy needs a
    // buffer of its own.
    std::vector<RefString> copies(RefString::maxSharers - 1, original);
    EXPECT_EQ(original.refCount(), RefString::maxSharers);
    RefString extra(original);
    EXPECT_NE(extra.bufferAddress(), original.bufferAddress());
    EXPECT_STREQ(extra.cStr(), "shared");
    EXPECT_EQ(original.refCount(), RefString::maxSharers);
    copies.clear();
    EXPECT_EQ(original.refCount(), 1);
}
