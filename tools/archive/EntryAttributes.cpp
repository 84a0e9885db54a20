// Host rules for attributes, and DOS times.
#include "tools/archive/EntryAttributes.h"

#include <cstdio>

namespace {

constexpr uint32_t dosReadOnly = 0x01, dosHidden = 0x02, dosSystem = 0x04, dosDirectory = 0x10, dosArchive = 0x20;
constexpr uint32_t unixType = 0170000, unixDirectory = 0040000, unixLink = 0120000;
constexpr uint16_t directoryBits = 0x00E0; // dictionary bits all set: a directory whatever the host

struct DosFields {
    int year, month, day, hour, minute, second;
};

DosFields fieldsOf(uint32_t t)
{
    return {int(t >> 25) + 1980, int(t >> 21 & 15), int(t >> 16 & 31), int(t >> 11 & 31), int(t >> 5 & 63),
            int(t & 31) * 2};
}

bool valid(const DosFields& f)
{
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.hour < 24 && f.minute < 60 && f.second < 60;
}

// mktime reads the zone file again on each call, a system call per entry, and the
// entries of an archive come in runs of one hour. So the last hour's start is kept:
// with the minutes and seconds added, a time whose local time shows the very fields
// is the one time that does; anything else goes to mktime.
struct LastHour {
    uint32_t key = 0; // the DOS time without minutes and seconds
    std::time_t start = -1;

    std::time_t timeOf(uint32_t dosTime, const DosFields& f) const
    {
        if (start < 0 || dosTime >> 11 != key)
            return -1;
        const std::time_t t = start + f.minute * 60 + f.second;
        std::tm tm{};
        const bool same = localtime_r(&t, &tm) && tm.tm_year == f.year - 1900 && tm.tm_mon == f.month - 1 &&
                          tm.tm_mday == f.day && tm.tm_hour == f.hour && tm.tm_min == f.minute &&
                          tm.tm_sec == f.second;
        return same ? t : -1;
    }
};

} // namespace

const char* hostName(uint8_t hostOs)
{
    static const char* const names[] = {"MS-DOS", "OS/2", "Windows", "Unix", "Mac OS", "BeOS"};
    return hostOs < 6 ? names[hostOs] : "unknown";
}

bool madeOnUnix(const ListedEntry& e) { return e.hostOs == unixHost; }

EntryKind entryKind(const ListedEntry& e)
{
    if ((e.flags & directoryBits) == directoryBits)
        return EntryKind::directory;
    if (madeOnUnix(e)) {
        uint32_t type = e.attributes & unixType;
        return type == unixDirectory ? EntryKind::directory : type == unixLink ? EntryKind::symlink : EntryKind::file;
    }
    return (e.attributes & dosDirectory) ? EntryKind::directory : EntryKind::file;
}

unsigned permissionsOf(const ListedEntry& e)
{
    if (madeOnUnix(e))
        return e.attributes & 0777;
    unsigned mode = entryKind(e) == EntryKind::directory ? 0777 : 0666;
    return (e.attributes & dosReadOnly) ? mode & ~0222u : mode;
}

std::time_t entryTime(uint32_t dosTime)
{
    DosFields f = fieldsOf(dosTime);
    if (!valid(f))
        return -1;
    static thread_local LastHour last;
    if (const std::time_t t = last.timeOf(dosTime, f); t >= 0)
        return t;
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t >= 0)
        last = {dosTime >> 11, t - f.minute * 60 - f.second};
    return t;
}

std::string entryTimeText(uint32_t dosTime)
{
    DosFields f = fieldsOf(dosTime);
    if (!valid(f))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return text;
}

std::string attributeText(const ListedEntry& e)
{
    if (!madeOnUnix(e)) {
        std::string s = ".....";
        const uint32_t bits[] = {dosDirectory, dosReadOnly, dosHidden, dosSystem, dosArchive};
        for (int i = 0; i < 5; ++i)
            if (e.attributes & bits[i])
                s[size_t(i)] = "DRHSA"[i];
        return s;
    }
    EntryKind kind = entryKind(e);
    std::string s(10, '-');
    s[0] = kind == EntryKind::directory ? 'd' : kind == EntryKind::symlink ? 'l' : '-';
    for (int i = 0; i < 9; ++i)
        if (e.attributes & (0400u >> i))
            s[size_t(i + 1)] = "rwx"[i % 3];
    if (e.attributes & 04000)
        s[3] = s[3] == 'x' ? 's' : 'S';
    if (e.attributes & 02000)
        s[6] = s[6] == 'x' ? 's' : 'S';
    if (e.attributes & 01000)
        s[9] = s[9] == 'x' ? 't' : 'T';
    return s;
}
