// The file of a match's game records. Each record is one line, written with
// the stopping signals held back, so that a referee stopped by SIGINT,
// SIGTERM or a crash leaves each record whole or absent; an existing file is
// never overwritten by accident, and a stopped match can be resumed from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Pebblon::Referee {

enum class ExistingRecords { Refuse, Resume, Overwrite };

class RecordFile {
public:
    // Whether `path` may be used under `mode`: a file with records in it is
    // refused unless the match resumes or overwrites it. Says why not.
    static bool usable(const std::string& path, ExistingRecords mode, std::string* problem);

    // The lines already in `path` that are whole (line end included), without
    // their line ends; a missing file has none.
    static std::vector<std::string> readWholeLines(const std::string& path);

    // Creates (or truncates) `path` holding exactly `lines`, replacing any old
    // file in one step so that a stop meanwhile leaves the old or the new one.
    static std::optional<RecordFile> create(const std::string& path, const std::vector<std::string>& lines,
                                            std::string* problem);

    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    RecordFile(const RecordFile&) = delete;
    ~RecordFile();

    // Appends one record (without its line end). A record that cannot be
    // written whole is taken back out. Returns false on a write error, with
    // errno saying why.
    bool append(const std::string& record);

private:
    explicit RecordFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Appends `lines` to `path` (created if missing) and flushes them to the disk.
bool appendRecordLines(const std::string& path, const std::vector<std::string>& lines, std::string* problem);

}  // namespace Pebblon::Referee
