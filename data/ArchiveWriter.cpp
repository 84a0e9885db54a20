// Archive assembly: marker, main header, then per entry a file block with its
// packed data, compressed, stored and enciphered as the options ask.
#include "data/ArchiveWriter.h"

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/Crc32.h"
#include "data/EntryCipher.h"
#include "data/EntryEncoder.h"
#include "data/FileBlocks.h"
#include "output/StagedOutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t pieceBytes = size_t(1) << 20; // read from a file at a time
constexpr uint64_t streamFrom = uint64_t(8) << 20; // bytes: larger files are packed as they are read

struct PackedEntry : BlockFields {
    std::vector<uint8_t> data;
    bool streamHere = false; // left to the writer, which reads the file as it packs
    std::string error;       // the entry's file could not be read
};

// Enciphers the packed bytes as they go by, in whole 16-byte blocks; the bytes
// of a block not yet complete wait for the next call.
class BlockCipher {
public:
    explicit BlockCipher(const std::string& passphrase)
    {
        if (passphrase.empty())
            return;
        cipher = std::make_unique<EntryCipher>();
        cipher->setKey(passphrase.c_str());
    }
    ~BlockCipher()
    {
        if (cipher)
            cipher->wipe();
    }

    // bytes become the enciphered bytes ready; at the end, the last block padded with zeros.
    void run(std::vector<uint8_t>& bytes, bool end)
    {
        if (!cipher)
            return;
        bytes.insert(bytes.begin(), waiting.begin(), waiting.end());
        if (end)
            bytes.resize((bytes.size() + EntryCipher::blockSize - 1) / EntryCipher::blockSize * EntryCipher::blockSize, 0);
        size_t whole = bytes.size() / EntryCipher::blockSize * EntryCipher::blockSize;
        waiting.assign(bytes.begin() + std::ptrdiff_t(whole), bytes.end());
        bytes.resize(whole);
        for (size_t i = 0; i < whole; i += EntryCipher::blockSize)
            cipher->encryptBlock(bytes.data() + i);
    }

private:
    std::unique_ptr<EntryCipher> cipher;
    std::vector<uint8_t> waiting;
};

struct Progress {
    void (*report)(double);
    size_t done;  // bytes of earlier entries
    size_t total; // bytes of all entries
    double shown = 0; // entries packed ahead are counted before they are written: never go back
};

void reportProgress(void* context, size_t entryDone)
{
    auto* p = static_cast<Progress*>(context);
    if (!p->report || !p->total)
        return;
    p->shown = std::max(p->shown, double(p->done + entryDone) / double(p->total));
    p->report(p->shown);
}

bool readSource(const ArchiveInput& entry, std::vector<uint8_t>& bytes, std::string* error)
{
    std::FILE* in = std::fopen(entry.source.c_str(), "rb");
    bytes.clear();
    bool ok = in != nullptr;
    for (size_t n = pieceBytes; ok && n == pieceBytes && bytes.size() <= largestEntry;) {
        size_t at = bytes.size();
        bytes.resize(at + pieceBytes);
        n = std::fread(bytes.data() + at, 1, pieceBytes, in);
        bytes.resize(at + n);
        ok = !std::ferror(in);
    }
    if (in)
        std::fclose(in);
    if (!ok)
        *error = "cannot read " + entry.source;
    else if (bytes.size() > largestEntry)
        *error = "entry too large for the format (2 GiB at most): " + entry.name;
    return ok && bytes.size() <= largestEntry;
}

// An entry held in memory, packed whole.
PackedEntry packEntry(const ArchiveInput& entry, const ArchiveOptions& options, EntryEncoder& encoder,
                      bool& encoderUsed, void (*progress)(void*, size_t), void* context)
{
    PackedEntry packed;
    std::vector<uint8_t> read;
    if (!entry.source.empty() && !readSource(entry, read, &packed.error))
        return packed;
    const std::vector<uint8_t>& data = entry.source.empty() ? entry.data : read;
    packed.size = data.size();
    packed.crc = crc32(data.data(), data.size());
    // Empty entries are stored: they need no tables and leave a solid state alone.
    if (!options.store && !data.empty()) {
        bool continuing = options.solid && encoderUsed;
        std::vector<uint8_t> bytes = encoder.encode(data.data(), data.size(), continuing, progress, context);
        // A solid archive compresses every entry, as the next one may refer to it.
        if (options.solid || bytes.size() < data.size()) {
            packed.data = std::move(bytes);
            packed.method = methodCompressed;
            if (continuing)
                packed.flags |= archive::fileSolid;
            encoderUsed = true;
        }
    }
    if (packed.method == archive::methodStored)
        packed.data = data;
    if (!options.passphrase.empty()) {
        BlockCipher(options.passphrase).run(packed.data, true);
        packed.flags |= archive::fileEncrypted;
    }
    packed.packedSize = packed.data.size();
    return packed;
}

// In a solid archive the empty entries go last: some extractors lose their place
// in the compressed stream when an empty entry interrupts it.
std::vector<size_t> writingOrder(const std::vector<ArchiveInput>& entries, const ArchiveOptions& options)
{
    std::vector<size_t> order;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < entries.size(); ++i)
            if (!options.solid ? pass == 0 : (inputSize(entries[i]) == 0) == (pass == 1))
                order.push_back(i);
    return order;
}

// Files this large, and every file of a solid archive, are read piece by piece
// as they are packed, on the writer's thread.
bool streamed(const ArchiveInput& entry, const ArchiveOptions& options)
{
    return !entry.source.empty() && entry.sourceSize > 0 && (options.solid || entry.sourceSize >= streamFrom);
}

// The entries of an archive that is not solid are independent: workers, each with
// an encoder of its own, pack them a few ahead of the writer, which takes them in
// order.
class ParallelPacker {
public:
    ParallelPacker(const std::vector<ArchiveInput>& entries, const std::vector<size_t>& order,
                   const ArchiveOptions& options, int threads)
        : entries(entries), order(order), options(options), results(order.size()), ahead(size_t(threads) * 2)
    {
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([this] { work(); });
    }

    ~ParallelPacker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : workers)
            t.join();
    }

    // The k-th entry in writing order (k counting up from 0); while it waits,
    // waiting receives the input bytes packed so far by all workers.
    PackedEntry take(size_t k, const std::function<void(size_t)>& waiting)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!results[k])
            if (!done.wait_for(lock, std::chrono::milliseconds(100), [&] { return results[k].has_value(); }))
                waiting(bytesDone.load());
        PackedEntry packed = std::move(*results[k]);
        results[k].reset();
        taken = k + 1;
        inFlight -= heldSize(k);
        lock.unlock();
        wake.notify_all();
        return packed;
    }

private:
    struct Tally {
        std::atomic<size_t>* total;
        size_t seen = 0; // bytes of this entry already added
    };

    static void count(void* context, size_t entryDone)
    {
        auto* t = static_cast<Tally*>(context);
        *t->total += entryDone - t->seen;
        t->seen = entryDone;
    }

    uint64_t heldSize(size_t k) const
    {
        const ArchiveInput& e = entries[order[k]];
        return streamed(e, options) ? 0 : inputSize(e);
    }

    // Each encoder holds a copy of its entry: only so many bytes are in flight,
    // whatever the number of threads.
    bool roomFor(size_t k) const
    {
        constexpr uint64_t budget = uint64_t(128) << 20; // input bytes in flight
        if (k >= order.size() || k >= taken + ahead)
            return false;
        return inFlight == 0 || inFlight + heldSize(k) <= budget;
    }

    void work()
    {
        EntryEncoder encoder(options.multimedia, options.level);
        for (;;) {
            size_t k;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || roomFor(next); });
                if (stopping)
                    return;
                k = next++;
                inFlight += heldSize(k);
            }
            const ArchiveInput& entry = entries[order[k]];
            PackedEntry packed;
            if (streamed(entry, options)) {
                packed.streamHere = true;
            } else {
                bool used = false;
                Tally tally{&bytesDone};
                packed = packEntry(entry, options, encoder, used, count, &tally);
                bytesDone += packed.size - std::min<size_t>(tally.seen, packed.size);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                results[k] = std::move(packed);
            }
            done.notify_all();
        }
    }

    const std::vector<ArchiveInput>& entries;
    const std::vector<size_t>& order;
    const ArchiveOptions& options;
    std::vector<std::optional<PackedEntry>> results; // by place in the writing order
    const size_t ahead; // entries packed but not yet taken, at most
    std::mutex mutex;
    std::condition_variable wake; // for the workers: room ahead, or stop
    std::condition_variable done; // for the writer: an entry is packed
    size_t next = 0;  // the next entry to pack
    size_t taken = 0; // entries the writer has taken
    uint64_t inFlight = 0; // input bytes of the entries taken by workers, not yet by the writer
    bool stopping = false;
    std::atomic<size_t> bytesDone{0};
    std::vector<std::thread> workers;
};

// The processors this process may run on (a pinned run gets one thread).
int processorsAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(CPU_COUNT(&set), 1);
    return std::max(int(std::thread::hardware_concurrency()), 1);
}

int threadsFor(const ArchiveOptions& options, size_t entries)
{
    if (options.solid || options.store || entries < 2)
        return 1;
    int threads = options.threads > 0 ? options.threads : processorsAvailable();
    return int(std::clamp<size_t>(size_t(threads), 1, entries));
}

bool writeAll(std::FILE* file, const std::vector<uint8_t>& bytes)
{
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// One pass over a file-backed entry: read piece by piece, packed by encoder (or
// stored when it is null), enciphered and written.
bool copyThrough(std::FILE* out, const ArchiveInput& entry, const ArchiveOptions& options, EntryEncoder* encoder,
                 bool continuing, Progress& progress, PackedEntry& packed)
{
    std::FILE* in = std::fopen(entry.source.c_str(), "rb");
    if (!in) {
        packed.error = "cannot read " + entry.source;
        return false;
    }
    BlockCipher cipher(options.passphrase);
    std::vector<uint8_t> piece(pieceBytes), bytes;
    uint32_t crc = crc32Start;
    packed.size = packed.packedSize = 0;
    bool ok = true;
    auto emit = [&](bool end) {
        cipher.run(bytes, end);
        packed.packedSize += bytes.size();
        ok = ok && writeAll(out, bytes);
        bytes.clear();
    };
    if (encoder)
        encoder->beginEntry(continuing);
    for (size_t n; ok && (n = std::fread(piece.data(), 1, piece.size(), in)) > 0;) {
        crc = crc32Update(crc, piece.data(), n);
        packed.size += n;
        if (packed.size > largestEntry) {
            packed.error = "entry too large for the format (2 GiB at most): " + entry.name;
            ok = false;
            break;
        }
        if (encoder)
            encoder->feed(piece.data(), n, bytes, reportProgress, &progress);
        else
            bytes.assign(piece.begin(), piece.begin() + std::ptrdiff_t(n));
        emit(false);
        if (!encoder)
            reportProgress(&progress, packed.size);
    }
    if (std::ferror(in)) {
        packed.error = "cannot read " + entry.source;
        ok = false;
    }
    std::fclose(in);
    if (ok && encoder)
        encoder->finishEntry(bytes, reportProgress, &progress);
    emit(true);
    packed.crc = crc32Finish(crc);
    return ok;
}

// A file-backed entry written as it is read: its header goes in once the sizes
// and the CRC are known. A compressed form no smaller than the file gives way to
// the stored one, except in a solid archive, where the next entry builds on it.
bool streamEntry(std::FILE* out, const ArchiveInput& entry, const ArchiveOptions& options, EntryEncoder& encoder,
                 bool& encoderUsed, Progress& progress, PackedEntry& packed, std::string* error)
{
    const off_t headerAt = ftello(out);
    const size_t headerBytes = fileHeaderBlock(entry, packed).size();
    bool ok = std::fseek(out, long(headerBytes), SEEK_CUR) == 0;
    const bool continuing = options.solid && encoderUsed;
    if (ok && !options.store) {
        ok = copyThrough(out, entry, options, &encoder, continuing, progress, packed);
        packed.method = methodCompressed;
        encoderUsed = true;
        if (ok && !options.solid && packed.packedSize >= packed.size + (options.passphrase.empty() ? 0 : 15)) {
            ok = fseeko(out, headerAt + off_t(headerBytes), SEEK_SET) == 0;
            packed.method = archive::methodStored;
        }
    }
    if (ok && packed.method == archive::methodStored)
        ok = copyThrough(out, entry, options, nullptr, false, progress, packed);
    if (ok && packed.method == methodCompressed && continuing)
        packed.flags |= archive::fileSolid;
    if (!options.passphrase.empty())
        packed.flags |= archive::fileEncrypted;
    const off_t end = ftello(out);
    ok = ok && fseeko(out, headerAt, SEEK_SET) == 0 && writeAll(out, fileHeaderBlock(entry, packed)) &&
         fseeko(out, end, SEEK_SET) == 0;
    if (!packed.error.empty())
        *error = packed.error;
    return ok;
}

} // namespace

std::vector<uint8_t> archiveHead(bool solid)
{
    std::vector<uint8_t> head(archive::standardMarker, archive::standardMarker + archive::markerSize);
    std::vector<uint8_t> main = mainHeaderBlock(solid);
    head.insert(head.end(), main.begin(), main.end());
    return head;
}

bool writeEntries(std::FILE* file, const std::vector<ArchiveInput>& entries, const ArchiveOptions& options,
                  std::string* error, void (*progress)(double))
{
    std::string ignored;
    if (!error)
        error = &ignored;
    if (options.multimedia < -1 || options.multimedia > 4) {
        *error = "multimedia channels must be 1 to 4 (or automatic, or off)";
        return false;
    }
    if (options.level < EntryEncoder::fastestLevel || options.level > EntryEncoder::bestLevel) {
        *error = "compression level must be " + std::to_string(EntryEncoder::fastestLevel) + " to " +
                 std::to_string(EntryEncoder::bestLevel);
        return false;
    }
    if (options.passphrase.size() > size_t(maxArchivePassphrase)) {
        *error = "passphrase longer than " + std::to_string(maxArchivePassphrase) + " bytes";
        return false;
    }
    Progress state{progress, 0, 0};
    for (const ArchiveInput& e : entries) {
        if (!checkInput(e, error))
            return false;
        state.total += inputSize(e);
    }
    std::vector<size_t> order = writingOrder(entries, options);
    int threads = threadsFor(options, order.size());
    std::unique_ptr<ParallelPacker> packer;
    if (threads > 1)
        packer = std::make_unique<ParallelPacker>(entries, order, options, threads);
    EntryEncoder encoder(options.multimedia, options.level);
    bool encoderUsed = false, ok = true;
    std::string failure;
    for (size_t k = 0; k < order.size() && ok; ++k) {
        const ArchiveInput& e = entries[order[k]];
        PackedEntry packed;
        if (packer)
            packed = packer->take(k, [&](size_t bytes) { reportProgress(&state, bytes - state.done); });
        else if (!streamed(e, options))
            packed = packEntry(e, options, encoder, encoderUsed, reportProgress, &state);
        else
            packed.streamHere = true;
        if (packed.streamHere)
            ok = streamEntry(file, e, options, encoder, encoderUsed, state, packed, &failure);
        else
            ok = packed.error.empty() && writeAll(file, fileHeaderBlock(e, packed)) && writeAll(file, packed.data);
        if (!packed.error.empty())
            failure = packed.error;
        state.done += inputSize(e);
        reportProgress(&state, 0);
    }
    packer.reset();
    // A stored form that replaced a longer compressed one leaves bytes past the end.
    ok = ok && std::fflush(file) == 0 && ::ftruncate(fileno(file), ftello(file)) == 0;
    if (!ok)
        *error = failure.empty() ? std::string("cannot write the archive: ") + std::strerror(errno) : failure;
    return ok;
}

bool writeArchive(const std::string& path, const std::vector<ArchiveInput>& entries, const ArchiveOptions& options,
                  std::string* error, void (*progress)(double))
{
    std::string ignored;
    if (!error)
        error = &ignored;
    output::StagedFile staged;
    if (!staged.open(path, output::Existing::replace, error))
        return false;
    std::FILE* file = staged.stream();
    if (!file || !writeAll(file, archiveHead(options.solid))) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return writeEntries(file, entries, options, error, progress) && staged.commit(error);
}
