// The entry cipher: round trips under several passphrases and the moving keys.
#include "data/EntryCipher.h"

#include "ArchiveKit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Tests a 16-byte block cipher whose whole compared state is its key and its substitution table.
// Both are set from a passphrase, and the key state moves on with the blocks, so encrypting and
// decrypting objects agree only after handling the same blocks in the same order.
bool sameState(const EntryCipher& a, const EntryCipher& b)
{
    return std::memcmp(a.key, b.key, sizeof a.key) == 0 &&
           std::memcmp(a.substitution, b.substitution, sizeof a.substitution) == 0;
}

} // namespace

TEST(EntryCipher, DecryptionUndoesEncryptionAndBothSidesKeepTheSameKeys)
{
    const char* passphrases[] = {"lemonkit", "odd", "x", "a passphrase of more than sixteen characters",
                                 ""};
    // Five blocks, so four of them are processed with keys that have already moved.
    kit::Bytes plain = kit::noise(16 * 5, 7);
    for (const char* p : passphrases) {
        EntryCipher enc, dec;
        enc.setKey(p);
        dec.setKey(p);
        ASSERT_TRUE(sameState(enc, dec)) << p;
        kit::Bytes data = plain;
        for (size_t i = 0; i < data.size(); i += 16)
            enc.encryptBlock(data.data() + i);
        EXPECT_NE(data, plain) << p;
        for (size_t i = 0; i < data.size(); i += 16)
            dec.decryptBlock(data.data() + i);
        EXPECT_EQ(data, plain) << p;
        EXPECT_TRUE(sameState(enc, dec)) << p;
    }
}

TEST(EntryCipher, TableStaysAPermutationAndDependsOnThePassphrase)
{
    EntryCipher a, b, c;
    a.setKey("lemonkit");
    // Differs from the first passphrase in its last letter only, which must be enough to change
    // the state.
    b.setKey("lemonkiu");
    c.setKey("a passphrase of more than sixteen characters");
    for (const EntryCipher* x : {&a, &b, &c}) {
        bool seen[256] = {};
        for (uint8_t v : x->substitution)
            seen[v] = true;
        // Every byte value must occur in the table, otherwise substitution could not be undone.
        EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), 256);
    }
    EXPECT_FALSE(sameState(a, b));
    EXPECT_FALSE(sameState(a, c));
}

TEST(EntryCipher, KeysMoveOnAfterEveryBlock)
{
    EntryCipher enc, dec;
    enc.setKey("lemonkit");
    dec.setKey("lemonkit");
    kit::Bytes block = kit::noise(16, 3);
    kit::Bytes plain = block;
    enc.encryptBlock(block.data());
    // Keeps the encrypted block, since decryption works in place. Decrypting this copy second must
    // fail to give the plain bytes, because the keys have moved by then.
    kit::Bytes again = block;
    dec.decryptBlock(block.data());
    EXPECT_EQ(block, plain);
    dec.decryptBlock(again.data());
    EXPECT_NE(again, plain);
}

TEST(EntryCipher, PassphraseBeyondTheLimitIsCut)
{
    // The 300 characters must stay above maxPassphrase: substr would otherwise return the whole
    // string and the comparison would prove nothing.
    std::string longer(300, 'q');
    EntryCipher a, b;
    a.setKey(longer.c_str());
    b.setKey(longer.substr(0, EntryCipher::maxPassphrase).c_str());
    EXPECT_TRUE(sameState(a, b));
}
