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
    // Leaves the positions below end out of the chains (inside a long match, where
    // the match's start already leads to the same bytes).
    void skipUpTo(size_t end);
    // Matches of at least 3 bytes at pos (every earlier position inserted or skipped),
    // lengths at most maxLength and distances at most maxDistance, into out (cleared
    // first). The search ends after `steps` chain candidates or at a match of
    // niceLength bytes.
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

    int chainLimit = 32;       // chain candidates looked at per position
    uint32_t niceLength = 128; // bytes: a match this long is not bettered

    // The chains link positions whose first chainBytes bytes hash alike; shorter
    // matches come from the nearest position with the same three or four bytes.
    static constexpr int chainBytes = 6;

private:
    static constexpr int headBits = 18;
    static constexpr int nearBits = 16;
    static constexpr uint32_t chainMask = (1u << 20) - 1;

    static uint32_t chainHash(const uint8_t* p);
    static uint32_t hash3(const uint8_t* p);
    static uint32_t hash4(const uint8_t* p);
    template <bool logged>
    void insert(const uint8_t* data, size_t end, size_t size);
    void consider(const uint8_t* data, size_t pos, uint32_t slot, uint32_t limit, uint32_t maxDistance,
                  uint32_t& best, std::vector<MatchCandidate>& out) const;

    std::vector<uint32_t> head;    // per chain hash: last position + 1, 0 = none
    std::vector<uint32_t> chain;   // per position modulo the window: previous position + 1
    std::vector<uint32_t> triples; // per hash of three bytes: last position + 1
    std::vector<uint32_t> quads;   // per hash of four bytes: last position + 1
    std::vector<uint32_t> pairs;   // per two-byte value: last position + 1
    size_t inserted = 0;           // positions below this are in the chains or skipped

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
