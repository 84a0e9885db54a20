// Hash-chain match finder over a growing buffer: the candidates for a match at a
// position, nearest first, each longer than the one before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MatchCandidate {
    uint32_t length;   // bytes
    uint32_t distance; // bytes back
};

class MatchFinder {
public:
    MatchFinder();

    void reset();
    // Adds positions below end to the chains; size bytes of data are valid.
    void insertUpTo(const uint8_t* data, size_t end, size_t size);
    // Matches of at least 3 bytes at pos (every earlier position inserted), lengths at
    // most maxLength and distances at most maxDistance, into out (cleared first). The
    // search ends after `steps` candidates or at a match of niceLength bytes.
    void find(const uint8_t* data, size_t pos, size_t end, uint32_t maxLength, uint32_t maxDistance, int steps,
              std::vector<MatchCandidate>& out) const;
    // Positions inserted between beginTrial and rollBack are taken out again, as if
    // never entered.
    void beginTrial();
    void rollBack();
    // Moves every position down by shift bytes (a multiple of the window size, so
    // each keeps its chain slot), forgetting those that fall below zero.
    void rebase(size_t shift);
    // The nearest earlier position with the same two bytes as pos, or SIZE_MAX.
    size_t lastPair(const uint8_t* data, size_t pos) const;

    int chainLimit = 64;       // candidates looked at per position
    uint32_t niceLength = 128; // bytes: a match this long is not bettered

private:
    static constexpr int hashBits = 17;
    static constexpr uint32_t chainMask = (1u << 20) - 1;

    static uint32_t hash3(const uint8_t* p);

    std::vector<uint32_t> head;  // per hash: last position + 1, 0 = none
    std::vector<uint32_t> chain; // per position modulo the window: previous position + 1
    std::vector<uint32_t> pairs; // per two-byte value: last position + 1
    size_t inserted = 0;         // positions below this are in the chains

    struct Saved {
        uint32_t* slot;
        uint32_t value;
    };
    bool trying = false;
    size_t trialStart = 0;
    std::vector<Saved> trialLog; // slots changed since beginTrial, with their old values
};

// Bytes equal at a and b, at most limit.
uint32_t matchLength(const uint8_t* a, const uint8_t* b, uint32_t limit);
