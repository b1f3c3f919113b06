#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it when the
// object goes away.

#include <stdlib.h>

#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "springfist-test-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    /// `relative` inside the folder.
    std::string Path(const std::string& relative) const { return (std::filesystem::path(path_) / relative).string(); }

private:
    std::string path_;
};
