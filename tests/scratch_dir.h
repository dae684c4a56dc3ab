#pragma once
// A scratch folder for one test process, removed when the process exits. ctest runs every case in a
// process of its own, so a folder that is only ever made piles up by the thousand in the temp directory.
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace tg::scratch {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace tg::scratch
