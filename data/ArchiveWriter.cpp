// Archive assembly: marker, main header, then per entry a file block with its
// packed data, compressed, stored and enciphered as the options ask.
#include "data/ArchiveWriter.h"

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/Crc32.h"
#include "data/EntryCipher.h"
#include "data/EntryEncoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr uint8_t methodCompressed = 0x33;
constexpr uint8_t hostMsDos = 0;
constexpr uint16_t dictionary1M = 0x0080; // file flags: the window is 1 MiB
constexpr uint8_t unpackVersion = 20;

void putU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// The header CRC covers everything after the CRC field itself.
void sealHeader(std::vector<uint8_t>& header)
{
    uint32_t crc = crc32(header.data() + 2, header.size() - 2) & 0xFFFF;
    header[0] = uint8_t(crc);
    header[1] = uint8_t(crc >> 8);
}

std::vector<uint8_t> mainHeader(bool solid)
{
    std::vector<uint8_t> h;
    putU16(h, 0);
    h.push_back(archive::mainBlock);
    putU16(h, solid ? archive::mainSolid : 0);
    putU16(h, archive::mainHeaderSize);
    putU16(h, 0);
    putU32(h, 0);
    sealHeader(h);
    return h;
}

struct PackedEntry {
    std::vector<uint8_t> data;
    uint16_t flags = archive::dataFollows | dictionary1M;
    uint8_t method = archive::methodStored;
};

std::vector<uint8_t> fileHeader(const ArchiveInput& entry, const std::string& storedName, const PackedEntry& packed)
{
    std::vector<uint8_t> h;
    putU16(h, 0);
    h.push_back(archive::fileBlock);
    putU16(h, packed.flags);
    putU16(h, uint32_t(archive::fileHeaderSize + storedName.size()));
    putU32(h, uint32_t(packed.data.size()));
    putU32(h, uint32_t(entry.data.size()));
    h.push_back(hostMsDos);
    putU32(h, crc32(entry.data.data(), entry.data.size()));
    putU32(h, entry.dosTime);
    h.push_back(unpackVersion);
    h.push_back(packed.method);
    putU16(h, uint32_t(storedName.size()));
    putU32(h, entry.attributes);
    h.insert(h.end(), storedName.begin(), storedName.end());
    sealHeader(h);
    return h;
}

// Names are stored with the format's backslash between directories.
std::string storedNameOf(const std::string& name)
{
    std::string s = name;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

bool checkInput(const ArchiveInput& entry, std::string* error)
{
    if (entry.name.empty() || entry.name.size() > size_t(maxArchiveName)) {
        *error = "entry name must have 1 to " + std::to_string(maxArchiveName) + " characters: '" + entry.name + "'";
        return false;
    }
    if (entry.data.size() > 0x7FFFFFFFu) {
        *error = "entry too large for the format (2 GiB at most): " + entry.name;
        return false;
    }
    return true;
}

void encipher(std::vector<uint8_t>& data, const std::string& passphrase)
{
    data.resize((data.size() + EntryCipher::blockSize - 1) / EntryCipher::blockSize * EntryCipher::blockSize, 0);
    auto cipher = std::make_unique<EntryCipher>();
    cipher->setKey(passphrase.c_str());
    for (size_t i = 0; i < data.size(); i += EntryCipher::blockSize)
        cipher->encryptBlock(data.data() + i);
    cipher->wipe();
}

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

PackedEntry packEntry(const ArchiveInput& entry, const ArchiveOptions& options, EntryEncoder& encoder,
                      bool& encoderUsed, void (*progress)(void*, size_t), void* context)
{
    PackedEntry packed;
    // Empty entries are stored: they need no tables and leave a solid state alone.
    if (!options.store && !entry.data.empty()) {
        bool continuing = options.solid && encoderUsed;
        std::vector<uint8_t> bytes =
            encoder.encode(entry.data.data(), entry.data.size(), continuing, progress, context);
        // A solid archive compresses every entry, as the next one may refer to it.
        if (options.solid || bytes.size() < entry.data.size()) {
            packed.data = std::move(bytes);
            packed.method = methodCompressed;
            if (continuing)
                packed.flags |= archive::fileSolid;
            encoderUsed = true;
        }
    }
    if (packed.method == archive::methodStored)
        packed.data = entry.data;
    if (!options.passphrase.empty()) {
        encipher(packed.data, options.passphrase);
        packed.flags |= archive::fileEncrypted;
    }
    return packed;
}

// In a solid archive the empty entries go last: some extractors lose their place
// in the compressed stream when an empty entry interrupts it.
std::vector<size_t> writingOrder(const std::vector<ArchiveInput>& entries, const ArchiveOptions& options)
{
    std::vector<size_t> order;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < entries.size(); ++i)
            if (!options.solid ? pass == 0 : entries[i].data.empty() == (pass == 1))
                order.push_back(i);
    return order;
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
        inFlight -= entries[order[k]].data.size();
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

    // Each encoder holds a copy of its entry: large entries are packed a few at a
    // time, whatever the number of threads.
    bool roomFor(size_t k) const
    {
        constexpr size_t budget = size_t(512) << 20; // input bytes in flight
        if (k >= order.size() || k >= taken + ahead)
            return false;
        return inFlight == 0 || inFlight + entries[order[k]].data.size() <= budget;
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
                inFlight += entries[order[k]].data.size();
            }
            const ArchiveInput& entry = entries[order[k]];
            bool used = false;
            Tally tally{&bytesDone};
            PackedEntry packed = packEntry(entry, options, encoder, used, count, &tally);
            bytesDone += entry.data.size() - tally.seen;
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
    size_t inFlight = 0; // input bytes of the entries taken by workers, not yet by the writer
    bool stopping = false;
    std::atomic<size_t> bytesDone{0};
    std::vector<std::thread> workers;
};

int threadsFor(const ArchiveOptions& options, size_t entries)
{
    if (options.solid || options.store || entries < 2)
        return 1;
    int threads = options.threads > 0 ? options.threads : int(std::thread::hardware_concurrency());
    return int(std::clamp<size_t>(size_t(std::max(threads, 1)), 1, entries));
}

bool writeAll(std::FILE* file, const std::vector<uint8_t>& bytes)
{
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

} // namespace

bool writeArchive(const std::string& path, const std::vector<ArchiveInput>& entries, const ArchiveOptions& options,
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
        *error = "passphrase longer than " + std::to_string(maxArchivePassphrase) + " characters";
        return false;
    }
    Progress state{progress, 0, 0};
    for (const ArchiveInput& e : entries) {
        if (!checkInput(e, error))
            return false;
        state.total += e.data.size();
    }
    std::string temporary = path + ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    bool ok = writeAll(file, std::vector<uint8_t>(archive::standardMarker, archive::standardMarker + archive::markerSize)) &&
              writeAll(file, mainHeader(options.solid));
    std::vector<size_t> order = writingOrder(entries, options);
    int threads = threadsFor(options, order.size());
    std::unique_ptr<ParallelPacker> packer;
    std::unique_ptr<EntryEncoder> encoder;
    if (threads > 1)
        packer = std::make_unique<ParallelPacker>(entries, order, options, threads);
    else
        encoder = std::make_unique<EntryEncoder>(options.multimedia, options.level);
    bool encoderUsed = false;
    for (size_t k = 0; k < order.size() && ok; ++k) {
        const ArchiveInput& e = entries[order[k]];
        PackedEntry packed = packer ? packer->take(k, [&](size_t bytes) { reportProgress(&state, bytes - state.done); })
                                    : packEntry(e, options, *encoder, encoderUsed, reportProgress, &state);
        ok = writeAll(file, fileHeader(e, storedNameOf(e.name), packed)) && writeAll(file, packed.data);
        state.done += e.data.size();
        reportProgress(&state, 0);
    }
    packer.reset();
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::remove(temporary.c_str());
        *error = "cannot write " + path;
    }
    return ok;
}
