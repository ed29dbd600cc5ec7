// The partial file of one shard of a job (base/shard.h), for any program:
// JSON lines, written whole or not at all (base/replacing_file.h).
//   line 1   the header: the format and its version, the program and its
//            build, the shard, the fingerprint of everything that decides
//            the job's answer, and the program's own description of the job
//   then     the program's records, one JSON value per line, in the order
//            it made them
//   last     {"end":"quorvel-partial","records":K}, K the records' number,
//            without which the file is taken as cut off
// docs/cluster.md describes the format for readers outside quorvel.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/shard.h"
#include "base/source.h"

namespace quorvel {

constexpr const char* partialFormat = "quorvel-partial";
constexpr std::uint64_t partialFormatVersion = 1;

struct PartialHeader {
    std::string program;      // the program whose job it is: "quorvel-verify"
    std::string build;        // its version (base/version.h)
    Shard shard;
    std::string fingerprint;  // 64 hexadecimal digits (base/sha256.h)
    std::string job;          // one JSON value, the program's to read
};

class PartialWriter {
public:
    // Writes the header.
    PartialWriter(std::ostream& out, const PartialHeader& header);
    // One record: a JSON value on one line, without its newline.
    void record(std::string_view line);
    // Writes the end line; the stream's state tells whether all went out.
    void finish();

private:
    std::ostream& out_;
    std::uint64_t records_ = 0;
};

struct PartialFile {
    std::unique_ptr<Source> source;  // the bytes the places point into
    PartialHeader header;
    const char* fingerprintAt = nullptr;  // the fingerprint's place, for a refusal
    std::vector<std::string_view> records;
};

// Loads a partial file and checks its frame: the header, the end line, the
// number of records. Throws Failure: CannotOpen or CannotRead, or Content
// placed in the file for a file that is not a partial of this format or
// is cut off.
// `into` holds the bytes before any check, so that the caller can place
// the failure in them.
void readPartial(PartialFile& into, const std::string& path);

// Puts the partials of one job in shard order, after refusing (a Content
// failure naming the files) partials of different programs, builds, shard
// counts or fingerprints, a shard given twice and a shard missing; and
// partials of another build than `build`, which would not merge to the
// answer their own build gives.
void orderShards(std::vector<PartialFile>& partials, const std::string& build);

}  // namespace quorvel
